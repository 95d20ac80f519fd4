// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// One pending order, made from a row of the holder's pending orders model and kept while its
// ticket stays. Its Cancel button only reports the click: the owner asks and cancels.
Card {
    id: tile

    required property real ticket
    required property string symbol
    // As the backend names it, e.g. "BUY_STOP"; shown as it is.
    required property string type
    // A TradeSide and an OrderKind, read from the type without regard to case.
    required property int side
    required property int kind
    required property real priceOpen
    required property real sl
    required property real tp
    readonly property bool isBuy: tile.side === TradeSide.Buy
    readonly property bool isSell: tile.side === TradeSide.Sell
    // A type that is not known is in neither side's colour.
    readonly property color sideTone: tile.isBuy ? ThemeProvider.palette.green
                                                 : tile.isSell ? ThemeProvider.palette.red : ThemeProvider.palette.muted
    // The type as it is said: "Buy stop" for "BUY_STOP"; one not known is said as received.
    readonly property string spokenType: {
        if (!tile.isBuy && !tile.isSell)
            return tile.type;
        switch (tile.kind) {
        case OrderKind.Limit:
            return tile.isBuy ? qsTr("Buy limit") : qsTr("Sell limit");
        case OrderKind.Stop:
            return tile.isBuy ? qsTr("Buy stop") : qsTr("Sell stop");
        case OrderKind.StopLimit:
            return tile.isBuy ? qsTr("Buy stop limit") : qsTr("Sell stop limit");
        }
        return tile.type;
    }

    signal cancelClicked()

    objectName: "pendingOrderTile_" + String(tile.ticket)
    groupName: qsTr("%1 order #%2").arg(tile.spokenType).arg(String(tile.ticket))

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        TileHeader {
            Layout.fillWidth: true
            badgeText: tile.type
            badgeSpoken: tile.spokenType
            badgeTone: tile.sideTone
            symbol: tile.symbol
            ticket: tile.ticket
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Cell {
                objectName: "entryCell"
                label: qsTr("Entry")
                value: Format.fixed2(tile.priceOpen)
            }
            Cell {
                objectName: "stopLossCell"
                label: qsTr("Stop loss")
                value: Format.fixed2(tile.sl)
            }
            Cell {
                objectName: "takeProfitCell"
                label: qsTr("Take profit")
                value: Format.fixed2(tile.tp)
            }
            // An order has no fourth value; the empty column keeps the three under those of a
            // position tile, which has four.
            Item {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
            }
        }
        OutlinedButton {
            objectName: "cancelButton_" + String(tile.ticket)
            Layout.alignment: Qt.AlignRight
            text: qsTr("Cancel")
            Accessible.name: qsTr("Cancel order #%1").arg(String(tile.ticket))
            onClicked: tile.cancelClicked()
        }
    }
}
