// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQml.Models
import Brevenor

// Home: the connection, the account, the signal, auto-trade, manual orders and the newest
// activity. It keeps nothing of its own: every value is the trading holder's current one.
// Looking the trading holder up here is what creates it, together with the root navigation.
Rectangle {
    id: screen

    readonly property ThemePalette theme: ThemeProvider.palette
    readonly property int maxActivityLines: 10
    // A readable line length on wide windows, as on Settings: the cards and the trade buttons
    // stay this wide at most, centred.
    readonly property int maxContentWidth: 720
    // Whether BUY and SELL take a click now; the root navigation's trade keys follow them.
    readonly property bool buyEnabled: tradeButtons.buyEnabled
    readonly property bool sellEnabled: tradeButtons.sellEnabled

    // The trade keys' way to an order: the buttons' own, confirmation first.
    function trade(side: string): void {
        tradeButtons.trade(side);
    }

    // Sends and reports one confirmed manual order. The notice waits for the holder's follow-up
    // refresh, so the account and the activity already show the outcome when it comes up.
    function placeManualTrade(side: string): void {
        TradingProvider.qmlPlaceManualTrade(side).then((result) => {
            // A sign-out may have taken the screen meanwhile.
            if (screen)
                Notices.show(screen.tradeNotice(side, result));
        });
    }

    function tradeNotice(side: string, result: var): string {
        if (!result.ok)
            return qsTr("Trade failed: ") + result.error;
        const response = result.value;
        if (!response.success)
            return qsTr("Order rejected: ") + response.message;
        // An accepted order whose answer names no ticket: say it was placed, and nothing that
        // would pass for a ticket number.
        if (response.ticket === null || response.ticket === undefined)
            return qsTr("%1 order placed").arg(side);
        return qsTr("%1 order placed (#%2)").arg(side).arg(String(response.ticket));
    }

    objectName: "dashboardScreen"
    color: screen.theme.background

    RefreshKey {
        enabled: screen.visible
        onActivated: list.startRefresh()
    }

    // The notice of an order comes up while the user may want BUY or SELL again: it keeps clear
    // of the part of the buttons in sight, wherever scrolling or resizing takes them.
    Binding {
        target: Notices
        property: "keepClear"
        when: screen.visible
        value: {
            // Read so that the place follows the buttons; mapping alone would not track them.
            list.contentY;
            list.height;
            content.x;
            content.width;
            tradeButtons.y;
            tradeButtons.height;
            const view = list.mapToItem(null, 0, 0, list.width, list.height);
            const buttons = tradeButtons.mapToItem(null, 0, 0, tradeButtons.width, tradeButtons.height);
            const top = Math.max(view.y, buttons.y);
            const bottom = Math.min(view.y + view.height, buttons.y + buttons.height);
            return bottom > top ? Qt.rect(buttons.x, top, buttons.width, bottom - top) : Qt.rect(0, 0, 0, 0);
        }
    }

    // A sign-out takes the screen while it is shown; the buttons go with it.
    Component.onDestruction: Notices.keepClear = Qt.rect(0, 0, 0, 0)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: TradingProvider.symbol + " · " + Format.marketName(TradingProvider.symbol)

            IconButton {
                objectName: "dashboardRefresh"
                iconName: "refresh"
                label: qsTr("Refresh")
                iconColor: screen.theme.text
                keys: KeyboardShortcuts.refresh.nativeText
                // Not awaited: the banner tells how the refresh went.
                onClicked: TradingProvider.qmlRefresh()
            }
        }

        StatusBanner {
            objectName: "statusBanner"
            Layout.fillWidth: true
            // Above the list, whose pulled or scrolled content may pass under the strip.
            z: 1
            status: TradingProvider.connectionStatus
            message: TradingProvider.statusMessage
            hasMessage: TradingProvider.hasStatusMessage
            // Until an account has answered, assume the safe reading rather than a live warning.
            isDemo: TradingProvider.hasAccount ? TradingProvider.account.isDemo : true
        }

        RefreshableList {
            id: list

            objectName: "dashboardList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            onRefreshRequested: list.track(TradingProvider.qmlRefresh())

            model: ObjectModel {
                Item {
                    width: list.width
                    implicitHeight: content.implicitHeight + 32

                    ColumnLayout {
                        id: content

                        width: Math.min(screen.maxContentWidth, parent.width - 32)
                        x: (parent.width - content.width) / 2
                        y: 16
                        spacing: 14

                        RowLayout {
                            objectName: "greeting"
                            Layout.fillWidth: true
                            spacing: 14

                            Rectangle {
                                implicitWidth: 44
                                implicitHeight: 44
                                radius: screen.theme.radiusMedium
                                color: Qt.alpha(screen.theme.brand, 0.14)

                                Icon {
                                    anchors.centerIn: parent
                                    name: "wb_sunny"
                                    color: screen.theme.brand
                                }
                            }

                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2

                                TitleLabel {
                                    Layout.fillWidth: true
                                    text: qsTr("A calmer view of the market")
                                    color: screen.theme.text
                                    font.pixelSize: ThemeProvider.typeScale.titleSmall
                                    font.bold: true
                                    wrapMode: Text.Wrap
                                }
                                AppLabel {
                                    Layout.fillWidth: true
                                    text: qsTr("Your %1 workspace is ready.").arg(TradingProvider.symbol)
                                    color: screen.theme.onSurfaceVariant
                                    font.pixelSize: ThemeProvider.typeScale.small
                                    wrapMode: Text.Wrap
                                }
                            }
                        }

                        // Made once an account has answered; the holder never forgets it again.
                        ViewHost {
                            Layout.fillWidth: true
                            Layout.preferredHeight: item ? item.implicitHeight : 0
                            visible: item !== null
                            component: TradingProvider.hasAccount ? accountCardView : null

                            Component {
                                id: accountCardView

                                AccountCard {
                                    objectName: "accountCard"
                                    updatedText: TradingProvider.staleness.account
                                    login: TradingProvider.account.login
                                    isDemo: TradingProvider.account.isDemo
                                    balance: TradingProvider.account.balance
                                    equity: TradingProvider.account.equity
                                    profit: TradingProvider.account.profit
                                    currency: TradingProvider.account.currency
                                }
                            }
                        }

                        // Waits for the first account; once the backend is known to be
                        // unreachable the banner alone tells it. The ring turns only while it
                        // can be seen, so a hidden dashboard redraws nothing.
                        ProgressRing {
                            objectName: "accountSpinner"
                            Layout.alignment: Qt.AlignHCenter
                            visible: !TradingProvider.hasAccount && TradingProvider.connectionStatus !== ConnectionStatus.Error
                        }

                        ViewHost {
                            Layout.fillWidth: true
                            Layout.preferredHeight: item ? item.implicitHeight : 0
                            visible: item !== null
                            component: TradingProvider.hasAnalysis ? signalCardView : null

                            Component {
                                id: signalCardView

                                SignalCard {
                                    objectName: "signalCard"
                                    updatedText: TradingProvider.staleness.analysis
                                    action: TradingProvider.analysis.action
                                    confidence: TradingProvider.analysis.confidence
                                    price: TradingProvider.analysis.price
                                    symbol: TradingProvider.analysis.symbol
                                    votes: TradingProvider.votes
                                }
                            }
                        }

                        AutoTradeCard {
                            Layout.fillWidth: true
                            switchedOn: TradingProvider.autoTradeEnabled
                            symbol: TradingProvider.symbol
                            cooldownMinutes: TradingProvider.autoTradeCooldownMinutes
                            onSwitchRequested: (on) => TradingProvider.setAutoTradeEnabled(on)
                        }

                        TradeButtons {
                            id: tradeButtons

                            Layout.fillWidth: true
                            symbol: TradingProvider.symbol
                            lotSize: TradingProvider.lotSize
                            slPips: TradingProvider.slPips
                            tpPips: TradingProvider.tpPips
                            buyKeys: KeyboardShortcuts.buy.nativeText
                            sellKeys: KeyboardShortcuts.sell.nativeText
                            onConfirmed: (side) => screen.placeManualTrade(side)
                        }

                        ActivityLog {
                            objectName: "activityLog"
                            Layout.fillWidth: true
                            lines: TradingProvider.activity
                            shownLines: screen.maxActivityLines
                        }
                    }
                }
            }
        }
    }
}
