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
    property bool firstFrameDrawn: false

    objectName: "historyScreen"
    color: screen.theme.background

    onFirstFrameDrawnChanged: TradingProvider.qmlRefreshHistory()

    RefreshKey {
        enabled: screen.visible
        onActivated: TradingProvider.qmlRefreshHistory()
    }

    // One frame is enough: the history's first load waits for the screen to have been drawn.
    Connections {
        target: screen.Window.window
        enabled: !screen.firstFrameDrawn

        function onFrameSwapped(): void {
            screen.firstFrameDrawn = true;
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
                keys: KeyboardShortcuts.refresh.nativeText
                // Not awaited: the list follows the holder when the answer is in.
                onClicked: TradingProvider.qmlRefreshHistory()
            }
        }

        // Above the list, which stays as it last loaded.
        FormErrorBox {
            objectName: "historyFailure"
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: TradingProvider.historyError !== ""
            text: qsTr("The trade history could not be loaded: %1").arg(TradingProvider.historyError)
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppLabel {
                objectName: "historyEmpty"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 16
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
                topMargin: 16
                bottomMargin: 16
                spacing: 8
                model: TradingProvider.history

                ScrollBar.vertical: AppScrollBar {}

                delegate: HistoryTile {
                    id: historyTile

                    required property int index

                    objectName: "historyTile_" + historyTile.index
                    x: 16
                    width: list.width - 32
                }
            }
        }
    }
}
