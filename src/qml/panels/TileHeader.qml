// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// The top line of a position or order tile: badge and symbol on the left, the ticket on the
// right.
RowLayout {
    id: header

    required property string badgeText
    property string badgeSpoken: header.badgeText
    required property color badgeTone
    required property string symbol
    required property real ticket

    spacing: 8

    Badge {
        label: header.badgeText
        spokenLabel: header.badgeSpoken
        tone: header.badgeTone
    }
    AppLabel {
        Layout.fillWidth: true
        text: header.symbol
        color: ThemeProvider.palette.text
        font.weight: Font.DemiBold
        elide: Text.ElideRight
    }
    AppLabel {
        text: "#" + String(header.ticket)
        font.pixelSize: ThemeProvider.typeScale.small
        color: ThemeProvider.palette.mutedGrey
    }
}
