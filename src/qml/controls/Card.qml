// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Brevenor

// A surface for one group of content: rounded, bordered, flat. Screens space cards themselves,
// so a card has no outer margin.
Frame {
    id: control

    readonly property ThemePalette theme: ThemeProvider.palette

    padding: 16

    background: Rectangle {
        color: control.theme.surface
        radius: control.theme.cardRadius
        border.width: control.theme.cardBorderWidth
        border.color: control.theme.outline
    }
}
