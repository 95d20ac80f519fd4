// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brevenor

// The trades closed on the account in the last seven days, as the backend listed them. The
// history is not polled: it loads once when the screen has first been drawn, and again only
// from the refresh button.
Rectangle {
    id: screen

    readonly property ThemePalette theme: ThemeProvider.palette
    property bool _firstFrameDrawn: false
    property bool _loaded: false
    // The stored settings must be in too, or the load would go to the default address.
    readonly property bool _loadDue: screen._firstFrameDrawn && TradingProvider.settingsReady

    objectName: "historyScreen"
    color: screen.theme.background

    on_LoadDueChanged: {
        if (screen._loadDue && !screen._loaded) {
            screen._loaded = true;
            TradingProvider.qmlRefreshHistory();
        }
    }

    // One closed trade, a row of the holder's history model.
    component HistoryTile: Card {
        id: tile

        required property string symbol
        // "BUY", "SELL" or "HOLD".
        required property string type
        required property real volume
        required property real price
        required property real profit
        // Seconds since 1970 UTC.
        required property real time
        readonly property bool isBuy: tile.type === "BUY"
        readonly property color tone: tile.isBuy ? ThemeProvider.palette.green : ThemeProvider.palette.red
        // A profit that is not a number counts as a loss.
        readonly property bool inProfit: tile.profit >= 0

        groupName: qsTr("Closed %1 trade, %2").arg(tile.isBuy ? qsTr("BUY") : qsTr("SELL")).arg(Format.localDateTime(tile.time))
        padding: 12

        RowLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 12

            Rectangle {
                objectName: "typeCircle"
                implicitWidth: 40
                implicitHeight: 40
                radius: 20
                color: Qt.alpha(tile.tone, 0.15)
                Accessible.role: Accessible.StaticText
                Accessible.name: tile.isBuy ? qsTr("BUY") : qsTr("SELL")

                Label {
                    objectName: "typeLetter"
                    anchors.centerIn: parent
                    text: tile.isBuy ? "B" : "S"
                    color: tile.tone
                    font.bold: true
                    Accessible.ignored: true
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Label {
                    objectName: "tradeTitle"
                    Layout.fillWidth: true
                    text: qsTr("%1 · %2 lots @ %3").arg(tile.symbol)
                                                  .arg(Format.shortestReal(tile.volume))
                                                  .arg(Format.fixed2(tile.price))
                    color: ThemeProvider.palette.text
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "tradeTime"
                    Layout.fillWidth: true
                    text: Format.localDateTime(tile.time)
                    font.pixelSize: 12
                    color: ThemeProvider.palette.mutedGrey
                    elide: Text.ElideRight
                }
            }

            Label {
                objectName: "tradeProfit"
                text: Format.signedProfit(tile.profit)
                color: tile.inProfit ? ThemeProvider.palette.green : ThemeProvider.palette.red
                font.bold: true
            }
        }
    }

    // One frame is enough: the history's first load waits for the screen to have been drawn.
    Connections {
        target: screen.Window.window
        enabled: !screen._firstFrameDrawn

        function onFrameSwapped(): void {
            screen._firstFrameDrawn = true;
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: qsTr("Trade History")

            IconButton {
                objectName: "historyRefresh"
                iconName: "refresh"
                label: qsTr("Refresh")
                iconColor: screen.theme.text
                // Not awaited: the list follows the holder when the answer is in. Before the
                // stored settings are in, the first load is still to come anyway.
                onClicked: {
                    if (TradingProvider.settingsReady)
                        TradingProvider.qmlRefreshHistory();
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                objectName: "historyEmpty"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 14
                visible: TradingProvider.history.count === 0
                text: qsTr("No closed trades in this window")
                color: screen.theme.mutedGrey
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            ListView {
                id: list

                objectName: "historyList"
                anchors.fill: parent
                visible: TradingProvider.history.count > 0
                clip: true
                activeFocusOnTab: true
                topMargin: 14
                bottomMargin: 14
                spacing: 8
                model: TradingProvider.history

                ScrollBar.vertical: AppScrollBar {}

                delegate: HistoryTile {
                    id: historyTile

                    required property int index

                    objectName: "historyTile_" + historyTile.index
                    x: 14
                    width: list.width - 28
                }
            }
        }
    }
}
