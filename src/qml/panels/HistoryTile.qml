// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// One closed trade, made from a row of the holder's history model.
Card {
    id: tile

    required property string symbol
    // As the backend sent it; shown as it is when the side is not known.
    required property string type
    // A TradeSide.
    required property int side
    required property real volume
    required property real price
    required property real profit
    // Seconds since 1970 UTC.
    required property real time
    readonly property bool isBuy: tile.side === TradeSide.Buy
    readonly property bool isSell: tile.side === TradeSide.Sell
    // A side that is not known is neither letter nor colour of a side.
    readonly property color tone: tile.isBuy ? ThemeProvider.palette.green
                                             : tile.isSell ? ThemeProvider.palette.red : ThemeProvider.palette.muted
    readonly property string sideText: tile.isBuy ? qsTr("BUY") : tile.isSell ? qsTr("SELL") : tile.type
    // A profit that is not a number counts as a loss.
    readonly property bool inProfit: tile.profit >= 0

    groupName: qsTr("Closed %1 trade, %2").arg(tile.sideText).arg(Format.localDateTime(tile.time))
    padding: 12

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        Rectangle {
            objectName: "typeCircle"
            implicitWidth: 40
            implicitHeight: 40
            radius: ThemeProvider.palette.cardRadius
            color: Qt.alpha(tile.tone, 0.15)
            Accessible.role: Accessible.StaticText
            Accessible.name: tile.sideText

            AppLabel {
                objectName: "typeLetter"
                anchors.centerIn: parent
                text: tile.isBuy ? "B" : tile.isSell ? "S" : "?"
                color: tile.tone
                font.bold: true
                Accessible.ignored: true
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            AppLabel {
                id: tradeTitle

                objectName: "tradeTitle"
                Layout.fillWidth: true
                text: qsTr("%1 · %2 lots @ %3").arg(tile.symbol)
                                              .arg(Format.shortestReal(tile.volume))
                                              .arg(Format.fixed2(tile.price))
                color: ThemeProvider.palette.text
                wrapMode: Text.Wrap
                Accessible.name: Format.spoken(tradeTitle.text)
            }
            AppLabel {
                objectName: "tradeTime"
                Layout.fillWidth: true
                text: Format.localDateTime(tile.time)
                font.pixelSize: ThemeProvider.typeScale.small
                color: ThemeProvider.palette.mutedGrey
                elide: Text.ElideRight
            }
        }

        AppLabel {
            objectName: "tradeProfit"
            text: Format.signedProfit(tile.profit)
            color: tile.inProfit ? ThemeProvider.palette.green : ThemeProvider.palette.red
            font.bold: true
        }
    }
}
