// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// A short bold label on a pale tint of its own colour, such as the direction of a position or
// the type of an order.
Rectangle {
    id: badge

    required property string label
    required property color tone
    // The label as it is said: "Buy stop" for "BUY_STOP".
    property string spokenLabel: badge.label

    objectName: "badge"
    implicitWidth: badgeText.implicitWidth + 16
    implicitHeight: badgeText.implicitHeight + 6
    radius: ThemeProvider.palette.radiusSmall
    color: Qt.alpha(badge.tone, 0.15)
    Accessible.role: Accessible.StaticText
    Accessible.name: badge.spokenLabel

    AppLabel {
        id: badgeText

        anchors.centerIn: parent
        text: badge.label
        color: badge.tone
        font.pixelSize: ThemeProvider.typeScale.small
        font.bold: true
        Accessible.ignored: true
    }
}
