// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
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
    // Whether BUY and SELL take a click now; the root navigation's trade keys follow them.
    readonly property bool buyEnabled: buyButton.enabled
    readonly property bool sellEnabled: sellButton.enabled

    // The trade keys' way to an order: the buttons' own, confirmation first.
    function trade(side: string): void {
        screen._handleManualTrade(side);
    }

    // Confirms, sends and reports one manual order. The notice waits for the holder's follow-up
    // refresh, so the account and the activity already show the outcome when it comes up.
    function _handleManualTrade(side: string): void {
        (tradeDialog.createObject(screen, {
            side: side,
            symbol: TradingProvider.symbol,
            lotSize: TradingProvider.lotSize,
            slPips: TradingProvider.slPips,
            tpPips: TradingProvider.tpPips
        }) as ModalDialog).ask((yes) => {
            // A sign-out may have taken the screen while the dialog was open.
            if (!yes || !screen)
                return;
            TradingProvider.qmlPlaceManualTrade(side).then((result) => {
                if (screen)
                    Notices.show(screen._tradeNotice(side, result));
            });
        });
    }

    function _tradeNotice(side: string, result: var): string {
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

    // Switching on asks first; switching off never does.
    function _handleAutoTradeToggle(on: bool): void {
        if (!on) {
            TradingProvider.setAutoTradeEnabled(false);
            return;
        }
        (autoTradeDialog.createObject(screen, {
            symbol: TradingProvider.symbol,
            cooldownMinutes: TradingProvider.autoTradeCooldownMinutes
        }) as ModalDialog).ask((yes) => {
            if (yes && screen)
                TradingProvider.setAutoTradeEnabled(true);
        });
    }

    objectName: "dashboardScreen"
    color: screen.theme.background

    // The dialogs are made when asked for, with the settings of that moment, and owned by the
    // screen so that they go with it.
    Component {
        id: tradeDialog

        TradeConfirmDialog {}
    }

    Component {
        id: autoTradeDialog

        AutoTradeConfirmDialog {}
    }

    // F5 refreshes wherever the keyboard is on this screen, but only while it is the one shown.
    Shortcut {
        sequence: KeyboardShortcuts.refresh.sequence
        enabled: screen.visible
        onActivated: list.startRefresh()
    }

    component AutoTradeCard: Card {
        id: autoCard

        // The holder's autoTradeEnabled; the switch shows it and nothing else.
        required property bool switchedOn

        signal flipped(bool on)

        groupName: qsTr("Elite auto-trade")

        RowLayout {
            anchors.fill: parent
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4

                Label {
                    Layout.fillWidth: true
                    text: qsTr("Elite auto-trade")
                    color: autoCard.theme.text
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                    // The group's name and the switch's already say it.
                    Accessible.ignored: true
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Stages price-action breakout pending orders after indicator confirmation")
                    color: autoCard.theme.mutedGrey
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }

            AppSwitch {
                id: autoSwitch

                objectName: "autoTradeSwitch"
                checked: autoCard.switchedOn
                Accessible.name: qsTr("Elite auto-trade")
                // The switch moves only when the holder says so: a flip is passed on as a
                // request, which a confirmation may still refuse.
                held: true
                onRequested: (on) => autoCard.flipped(on)
            }
        }
    }

    component ActivityLog: Card {
        id: logCard

        // The holder's activity model, newest line first; only the first `shownLines` show.
        required property KeyedListModel lines
        required property int shownLines

        groupName: qsTr("Activity")

        ColumnLayout {
            anchors.fill: parent
            spacing: 8

            Label {
                Layout.fillWidth: true
                text: qsTr("Activity")
                color: logCard.theme.text
                font.pixelSize: 15
                font.weight: Font.DemiBold
                // The group's name already says it.
                Accessible.ignored: true
            }
            Label {
                objectName: "activityEmpty"
                Layout.fillWidth: true
                visible: logCard.lines.count === 0
                text: qsTr("No activity yet.")
                color: logCard.theme.mutedGrey
            }
            Repeater {
                model: logCard.lines

                Label {
                    required property string line
                    required property int index

                    objectName: "activityLine"
                    Layout.fillWidth: true
                    visible: index < logCard.shownLines
                    text: line
                    color: logCard.theme.mutedGrey
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
            }
        }
    }

    // BUY and SELL: filled in the side's fixed colour, with a bold label. Each names its key.
    component TradeButton: FilledButton {
        id: tradeButton

        // The side's key, as the platform writes it.
        required property string keys

        font.bold: true
        Accessible.description: tradeButton.keys

        AppToolTip {
            text: KeyboardShortcuts.named(tradeButton.text, tradeButton.keys)
            visible: tradeButton.hovered || tradeButton.visualFocus
        }
    }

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

                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 14

                        RowLayout {
                            objectName: "greeting"
                            Layout.fillWidth: true
                            spacing: 14

                            Rectangle {
                                implicitWidth: 44
                                implicitHeight: 44
                                radius: 12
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
                                    font.pixelSize: 17
                                    font.bold: true
                                    wrapMode: Text.Wrap
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: qsTr("Your %1 workspace is ready.").arg(TradingProvider.symbol)
                                    color: screen.theme.onSurfaceVariant
                                    font.pixelSize: 12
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
                            onFlipped: (on) => screen._handleAutoTradeToggle(on)
                        }

                        // Equal halves: a preferred width of zero lets the layout split the row evenly.
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12

                            TradeButton {
                                id: buyButton

                                objectName: "buyButton"
                                keys: KeyboardShortcuts.buy.nativeText
                                Layout.fillWidth: true
                                Layout.preferredWidth: 0
                                text: qsTr("BUY")
                                fill: screen.theme.green
                                ink: "#FF000000"
                                onClicked: screen._handleManualTrade("BUY")
                            }
                            TradeButton {
                                id: sellButton

                                objectName: "sellButton"
                                keys: KeyboardShortcuts.sell.nativeText
                                Layout.fillWidth: true
                                Layout.preferredWidth: 0
                                text: qsTr("SELL")
                                fill: screen.theme.red
                                ink: "#FFFFFFFF"
                                onClicked: screen._handleManualTrade("SELL")
                            }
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
