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
    // Taller only when large text needs it.
    implicitHeight: Math.max(56, control.contentHeight + control.topPadding + control.bottomPadding)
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

    // The field is drawn in three clipped slices, which leave out the place of the floating label
    // at the top: the label stands on whatever is behind the field, with neither the border nor
    // the edge of the fill running through it. While the label is inside, the place closes and
    // the first slice shows the whole field.
    // The slices read the frame's measures, so this assignment cannot be deferred.
    // qmllint disable deferred-property-id
    background: Item {
        id: frame

        readonly property bool open: control.floated && control.label.length > 0
        readonly property real gapStart: frame.open ? floatingLabel.x - 4 : frame.width
        readonly property real gapEnd: frame.open ? floatingLabel.x + floatingLabel.width + 4 : frame.width
        // The floated label's foot, where it ends up rather than where its rise has taken it.
        readonly property real gapBottom: frame.open ? floatingLabel.height / 2 : 0

        Item {
            width: frame.gapStart
            height: frame.height
            clip: true

            FieldFace {
                focused: control.activeFocus
                width: frame.width
                height: frame.height
            }
        }

        Item {
            x: frame.gapEnd
            width: frame.width - frame.gapEnd
            height: frame.height
            clip: true

            FieldFace {
                focused: control.activeFocus
                x: -frame.gapEnd
                width: frame.width
                height: frame.height
            }
        }

        Item {
            x: frame.gapStart
            y: frame.gapBottom
            width: frame.gapEnd - frame.gapStart
            height: frame.height - frame.gapBottom
            clip: true

            FieldFace {
                focused: control.activeFocus
                x: -frame.gapStart
                y: -frame.gapBottom
                width: frame.width
                height: frame.height
            }
        }
    }

    // qmllint enable deferred-property-id

    // The whole field's fill and outline, of which each slice shows its part.
    component FieldFace: Rectangle {
        id: face

        readonly property ThemePalette theme: ThemeProvider.palette
        required property bool focused

        radius: face.theme.fieldRadius
        color: face.theme.inputFill
        border.width: face.focused ? face.theme.fieldFocusBorderWidth : face.theme.fieldBorderWidth
        border.color: face.focused ? face.theme.brand : face.theme.outline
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

        objectName: "floatingLabel"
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
