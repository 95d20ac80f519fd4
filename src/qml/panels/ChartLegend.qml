// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// The colour key of the price chart's lines and bodies. Items wrap onto further lines when the
// window is narrow: 16 pixels between items (6 of spacing plus a 10-pixel tail) and 6 between
// lines.
Flow {
    spacing: 6

    Repeater {
        model: [
            { label: qsTr("SMA 20"), swatch: "#60A5FA" },
            { label: qsTr("SMA 50"), swatch: "#C084FC" },
            { label: qsTr("Bullish candle"), swatch: ThemeProvider.palette.green },
            { label: qsTr("Bearish candle"), swatch: ThemeProvider.palette.red }
        ]

        delegate: Row {
            id: item

            required property var modelData

            spacing: 6
            rightPadding: 10

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 3
                color: item.modelData.swatch
            }
            AppLabel {
                text: item.modelData.label
                font.pixelSize: 12
                color: ThemeProvider.palette.mutedGrey
            }
        }
    }
}
