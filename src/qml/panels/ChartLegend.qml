// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// The colour key of the price chart's lines and bodies, as the chart gives it (its `legend`), so
// the key cannot disagree with what is drawn. Items wrap onto further lines when the window is
// narrow: 16 pixels between items (6 of spacing plus a 10-pixel tail) and 6 between lines.
Flow {
    id: legend

    // The chart's {label, swatch} entries.
    required property var entries

    spacing: 6

    Repeater {
        model: legend.entries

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
                font.pixelSize: ThemeProvider.typeScale.small
                color: ThemeProvider.palette.mutedGrey
            }
        }
    }
}
