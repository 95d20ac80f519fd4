// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Brevenor

// A short label that appears under its control after a moment of hovering.
ToolTip {
    id: tip

    readonly property ThemePalette theme: ThemeProvider.palette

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
