// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// One open position, made from a row of the holder's positions model. The tile stays while its
// ticket does: a refresh changes its values in place, so a press, the hover and the keyboard
// focus outlive it. Its Close button only reports the click: the owner asks and closes.
Card {
    id: tile

    required property real ticket
    required property string symbol
    // "BUY" or "SELL".
    required property string type
    required property real volume
    required property real priceOpen
    required property real priceCurrent
    required property real profit
    readonly property bool isBuy: tile.type === "BUY"
    // A profit that is not a number counts as a loss.
    readonly property bool inProfit: tile.profit >= 0

    signal closeClicked()

    objectName: "positionTile_" + String(tile.ticket)
    groupName: qsTr("%1 position #%2").arg(tile.isBuy ? qsTr("BUY") : qsTr("SELL")).arg(String(tile.ticket))

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        TileHeader {
            Layout.fillWidth: true
            badgeText: tile.isBuy ? qsTr("BUY") : qsTr("SELL")
            badgeTone: tile.isBuy ? ThemeProvider.palette.green : ThemeProvider.palette.red
            symbol: tile.symbol
            ticket: tile.ticket
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Cell {
                objectName: "volumeCell"
                label: qsTr("Volume")
                value: Format.shortestReal(tile.volume)
            }
            Cell {
                objectName: "openCell"
                label: qsTr("Open")
                value: Format.fixed2(tile.priceOpen)
            }
            Cell {
                objectName: "currentCell"
                label: qsTr("Current")
                value: Format.fixed2(tile.priceCurrent)
            }
            Cell {
                objectName: "profitCell"
                label: qsTr("P/L")
                spokenLabel: qsTr("Profit and loss")
                value: Format.fixed2(tile.profit)
                valueColor: tile.inProfit ? ThemeProvider.palette.green : ThemeProvider.palette.red
            }
        }
        OutlinedButton {
            objectName: "closeButton_" + String(tile.ticket)
            Layout.alignment: Qt.AlignRight
            text: qsTr("Close")
            Accessible.name: qsTr("Close position #%1").arg(String(tile.ticket))
            onClicked: tile.closeClicked()
        }
    }
}
