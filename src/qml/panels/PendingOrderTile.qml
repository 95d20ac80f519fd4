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
    // As the backend names it, e.g. "BUY_STOP".
    required property string type
    required property real priceOpen
    required property real sl
    required property real tp
    // Compared exactly: "buy_limit" in lower case is not a buy here.
    readonly property bool isBuy: tile.type.startsWith("BUY")
    // The type as it is said: "Buy stop" for "BUY_STOP".
    readonly property string spokenType: {
        const words = tile.type.toLowerCase().replace(/_/g, " ");
        return words.charAt(0).toUpperCase() + words.slice(1);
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
            badgeTone: tile.isBuy ? ThemeProvider.palette.green : ThemeProvider.palette.red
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
