// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// A caption over a value, one of the equal columns of a row in a layout.
ColumnLayout {
    id: cell

    required property string label
    required property string value
    property color valueColor: ThemeProvider.palette.text
    // The label as it is said, where the shown one is an abbreviation.
    property string spokenLabel: cell.label

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    spacing: 2

    // Caption and value read as one: "Entry 2350.50".
    Accessible.role: Accessible.StaticText
    Accessible.name: cell.spokenLabel + " " + cell.value

    AppLabel {
        Layout.fillWidth: true
        text: cell.label
        font.pixelSize: ThemeProvider.typeScale.small
        color: ThemeProvider.palette.mutedGrey
        elide: Text.ElideRight
        Accessible.ignored: true
    }
    AppLabel {
        objectName: "value"
        Layout.fillWidth: true
        text: cell.value
        color: cell.valueColor
        font.weight: Font.DemiBold
        elide: Text.ElideRight
        Accessible.ignored: true
    }
}
