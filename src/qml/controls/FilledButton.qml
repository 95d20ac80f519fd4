// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Brevenor

// The primary action of a screen or dialog. While `busy`, it takes no clicks and shows a small
// spinning ring in place of its label; it keeps its colour so the wait reads as progress, not as
// an unavailable action.
Button {
    id: control

    readonly property ThemePalette theme: ThemeProvider.palette
    property bool busy: false
    property color busyColor: control.theme.onPrimary
    // The surface and the label colour; a button that stands for something (BUY, SELL, a
    // dialog's confirmation) sets its own.
    property color fill: control.theme.brand
    property color ink: control.theme.onFilledButton

    enabled: !control.busy
    focusPolicy: Qt.StrongFocus
    leftPadding: control.theme.buttonPaddingHorizontal
    rightPadding: control.theme.buttonPaddingHorizontal
    topPadding: control.theme.buttonPaddingVertical
    bottomPadding: control.theme.buttonPaddingVertical
    font.pixelSize: ThemeProvider.typeScale.body
    font.weight: control.theme.buttonLabelWeight

    Accessible.name: control.text
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    // Hidden rather than removed while busy, so the button keeps its size.
    // The button's name already says it.
    contentItem: AppLabel {
        opacity: control.busy ? 0 : 1
        Accessible.ignored: true
        text: control.text
        font: control.font
        color: control.enabled ? control.ink : Qt.alpha(control.theme.onSurface, 0.38)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 48
        radius: control.theme.buttonRadius
        color: control.enabled || control.busy ? control.fill : Qt.alpha(control.theme.onSurface, 0.12)

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.ink
            opacity: control.enabled ? (control.down ? 0.12 : control.hovered ? 0.08 : 0) : 0
        }

        ProgressRing {
            anchors.centerIn: parent
            width: 18
            height: 18
            visible: control.busy
            strokeWidth: 2
            color: control.busyColor
        }

        FocusRing {
            visible: control.visualFocus
            controlRadius: control.theme.buttonRadius
        }
    }
}
