// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Brevenor

// A filled text field with an outline. Its label sits inside while the field is empty and
// unfocused, and floats onto the top border, which opens a gap for it, once the field has focus
// or text. An optional icon leads; `trailing` holds optional items at the end (an eye toggle).
TextField {
    id: control

    readonly property ThemePalette theme: ThemeProvider.palette
    property string label
    property string leadingIcon
    property string hint
    // What the field is for, at more length; screen readers give it as the field's description.
    property string help
    property alias trailing: trailingRow.data
    readonly property bool floated: control.activeFocus || control.text.length > 0 || control.preeditText.length > 0

    implicitWidth: 280
    implicitHeight: 56
    leftPadding: control.theme.fieldPaddingHorizontal + (control.leadingIcon.length > 0 ? 36 : 0)
    rightPadding: trailingRow.children.length > 0 ? trailingRow.width + 16 : control.theme.fieldPaddingHorizontal
    topPadding: control.theme.fieldPaddingVertical
    bottomPadding: control.theme.fieldPaddingVertical
    verticalAlignment: TextInput.AlignVCenter
    font.pixelSize: ThemeProvider.typeScale.bodyLarge
    color: control.enabled ? control.theme.text : Qt.alpha(control.theme.onSurface, 0.38)
    selectionColor: Qt.alpha(control.theme.brand, 0.4)
    selectedTextColor: control.theme.text
    placeholderText: ""
    passwordCharacter: "\u2022"
    selectByMouse: true

    Accessible.name: control.label

    cursorDelegate: Rectangle {
        width: 2
        color: control.theme.brand
        visible: control.cursorVisible
    }

    background: Rectangle {
        radius: control.theme.fieldRadius
        color: control.theme.inputFill
        border.width: control.activeFocus ? control.theme.fieldFocusBorderWidth : control.theme.fieldBorderWidth
        border.color: control.activeFocus ? control.theme.brand : control.theme.outline

        // Opens the top border where the floating label sits.
        Rectangle {
            visible: control.floated && control.label.length > 0
            x: floatingLabel.x - 4
            y: 0
            width: floatingLabel.width + 8
            height: 2
            color: control.theme.inputFill
        }
    }

    Icon {
        visible: control.leadingIcon.length > 0
        name: control.leadingIcon
        color: control.theme.onSurfaceVariant
        x: control.theme.fieldPaddingHorizontal - 4
        anchors.verticalCenter: control.verticalCenter
    }

    Row {
        id: trailingRow

        anchors.right: control.right
        anchors.rightMargin: 8
        anchors.verticalCenter: control.verticalCenter
    }

    AppLabel {
        id: floatingLabel

        text: control.label
        color: !control.enabled ? Qt.alpha(control.theme.onSurface, 0.38)
               : control.activeFocus ? control.theme.brand : control.theme.onSurfaceVariant
        font.pixelSize: control.floated ? ThemeProvider.typeScale.small : ThemeProvider.typeScale.bodyLarge
        x: control.floated ? control.theme.fieldPaddingHorizontal : control.leftPadding
        y: control.floated ? -height / 2 : (control.height - height) / 2
        Accessible.ignored: true

        Behavior on y {
            NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
        }
        Behavior on x {
            NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
        }
    }

    AppLabel {
        visible: control.floated && control.text.length === 0 && control.preeditText.length === 0
        text: control.hint
        // In the label's colour: a fainter one fell below a readable contrast on the light fill.
        color: control.theme.onSurfaceVariant
        font: control.font
        x: control.leftPadding
        anchors.verticalCenter: control.verticalCenter
        Accessible.ignored: true
    }
}
