// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// A Material Icons glyph, chosen by its ligature name ("settings", "show_chart").
Item {
    id: root

    property string name
    property int size: 24
    property color color: ThemeProvider.palette.text

    implicitWidth: root.size
    implicitHeight: root.size
    // The ligature's letters mean nothing to a screen reader; the control around it carries a name.
    Accessible.ignored: true

    Text {
        anchors.fill: parent
        text: root.name
        textFormat: Text.PlainText
        color: root.color
        font.family: "Material Icons"
        font.pixelSize: root.size
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
