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
    // As the backend sent it; shown as it is when the side is not known.
    required property string type
    // A TradeSide.
    required property int side
    required property real volume
    required property real priceOpen
    required property real priceCurrent
    required property real profit
    readonly property bool isBuy: tile.side === TradeSide.Buy
    readonly property bool isSell: tile.side === TradeSide.Sell
    // A side that is not known is neither word nor colour of a side: a guess could show a buy
    // as a sell.
    readonly property string sideText: tile.isBuy ? qsTr("BUY") : tile.isSell ? qsTr("SELL") : tile.type
    readonly property color sideTone: tile.isBuy ? ThemeProvider.palette.green
                                                 : tile.isSell ? ThemeProvider.palette.red : ThemeProvider.palette.muted
    // A profit that is not a number counts as a loss.
    readonly property bool inProfit: tile.profit >= 0

    signal closeClicked()

    objectName: "positionTile_" + String(tile.ticket)
    groupName: qsTr("%1 position #%2").arg(tile.sideText).arg(String(tile.ticket))

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        TileHeader {
            Layout.fillWidth: true
            badgeText: tile.sideText
            badgeTone: tile.sideTone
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
