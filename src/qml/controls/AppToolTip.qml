// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Brevenor

// A short label that appears under its control (the item it is declared in) after a moment of
// hovering, or when the keyboard arrives on the control. Whichever came last decides: the
// pointer leaving hides it even while the control keeps the keyboard, as does the keyboard
// moving on, and Escape.
ToolTip {
    id: tip

    readonly property ThemePalette theme: ThemeProvider.palette
    readonly property T.Control control: tip.parent as T.Control

    function follow(shown: bool): void {
        if (shown)
            tip.open();
        else
            tip.close();
    }

    Connections {
        target: tip.control

        function onHoveredChanged(): void {
            tip.follow(tip.control.hovered);
        }

        function onVisualFocusChanged(): void {
            tip.follow(tip.control.visualFocus);
        }
    }

    delay: 500
    y: tip.parent ? tip.parent.height + 4 : 0
    x: tip.parent ? (tip.parent.width - tip.width) / 2 : 0
    padding: 8
    topPadding: 4
    bottomPadding: 4
    font.pixelSize: ThemeProvider.typeScale.small

    contentItem: AppLabel {
        text: tip.text
        font: tip.font
        color: tip.theme.inverseOnSurface
    }

    background: Rectangle {
        radius: tip.theme.radiusExtraSmall
        color: tip.theme.inverseSurface
    }
}
