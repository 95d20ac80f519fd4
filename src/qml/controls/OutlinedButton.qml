// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Brevenor

// A secondary action with equal weight to its neighbours: a bordered, transparent pill.
Button {
    id: control

    readonly property ThemePalette theme: ThemeProvider.palette

    focusPolicy: Qt.StrongFocus
    leftPadding: 24
    rightPadding: 24
    topPadding: 10
    bottomPadding: 10
    font.pixelSize: ThemeProvider.typeScale.body
    font.weight: Font.Medium

    Accessible.name: control.text
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    // The button's name already says it.
    contentItem: AppLabel {
        text: control.text
        font: control.font
        Accessible.ignored: true
        color: control.enabled ? control.theme.brand : Qt.alpha(control.theme.onSurface, 0.38)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        radius: control.height / 2
        color: control.enabled && (control.down || control.hovered)
               ? Qt.alpha(control.theme.brand, control.down ? 0.12 : 0.08) : "transparent"
        border.width: 1
        border.color: control.enabled ? control.theme.schemeOutline : Qt.alpha(control.theme.onSurface, 0.12)

        FocusRing {
            visible: control.visualFocus
            controlRadius: control.height / 2
        }
    }
}
