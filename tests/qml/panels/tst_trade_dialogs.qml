// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Brevenor

Item {
    id: root

    width: 800
    height: 900

    // The settings a first start has in force.
    readonly property var defaults: ({ symbol: "XAUUSD", lotSize: 0.01, slPips: 300, tpPips: 600, cooldownMinutes: 15 })

    Component {
        id: tradeView

        TradeConfirmDialog {}
    }

    Component {
        id: autoTradeView

        AutoTradeConfirmDialog {}
    }

    SignalSpy {
        id: answers

        signalName: "answered"
    }

    TestCase {
        name: "TradeDialogs"
        when: windowShown

        function opened(component: Component, properties: var): var {
            const dialog = createTemporaryObject(component, root, properties);
            verify(dialog);
            answers.clear();
            answers.target = dialog;
            dialog.open();
            tryCompare(dialog, "opened", true);
            return dialog;
        }

        function confirmButton(dialog: var): Item {
            return findChild(dialog.contentItem, "dialogConfirm");
        }

        function test_trade_dialog_data() {
            return [
                // The title in the side's colour as text, the button as the dashboard's own.
                { tag: "BUY", side: "BUY", colour: ThemeProvider.palette.green, fill: "#22A66A", ink: "#000000" },
                { tag: "SELL", side: "SELL", colour: ThemeProvider.palette.red, fill: "#CD4A47", ink: "#FFFFFF" }
            ];
        }

        function test_trade_dialog(data) {
            const dialog = opened(tradeView, {
                side: data.side, symbol: root.defaults.symbol, lotSize: root.defaults.lotSize,
                slPips: root.defaults.slPips, tpPips: root.defaults.tpPips
            });
            compare(dialog.objectName, "tradeConfirmDialog");
            compare(dialog.title, "Confirm " + data.side);
            compare(findChild(dialog.contentItem, "dialogTitle").color, Qt.color(data.colour));
            compare(dialog.text,
                    "Place a " + data.side + " market order on XAUUSD\n\n"
                    + "Volume: 0.01 lots\nStop loss: 300.0 pips\nTake profit: 600.0 pips\n\n"
                    + "This will be sent to the account currently connected on your backend. Make sure that "
                    + "account is a DEMO account unless you have deliberately decided to trade live.");
            const confirm = confirmButton(dialog);
            compare(confirm.text, "Confirm");
            compare(confirm.background.color, Qt.color(data.fill));
            compare(confirm.contentItem.color, Qt.color(data.ink));
            compare(findChild(dialog.contentItem, "dialogCancel").text, "Cancel");

            mouseClick(confirm);
            tryCompare(answers, "count", 1);
            compare(answers.signalArguments[0][0], true);
        }

        function test_trade_dialog_keeps_other_numbers_exact() {
            const dialog = opened(tradeView, { side: "SELL", symbol: "GOLD.m", lotSize: 0.3, slPips: 250.5, tpPips: 1e6 });
            verify(dialog.text.startsWith("Place a SELL market order on GOLD.m\n\nVolume: 0.3 lots\n"
                                          + "Stop loss: 250.5 pips\nTake profit: 1000000.0 pips\n"), dialog.text);
            keyClick(Qt.Key_Escape);
            tryCompare(answers, "count", 1);
            compare(answers.signalArguments[0][0], false);
        }

        function test_auto_trade_dialog() {
            const dialog = opened(autoTradeView, { symbol: root.defaults.symbol, cooldownMinutes: root.defaults.cooldownMinutes });
            compare(dialog.objectName, "autoTradeConfirmDialog");
            compare(dialog.title, "Enable auto-trade?");
            // What auto-trade really does: it asks the backend to stage a pending order, and the
            // backend, not the settings, decides the order's size and protection.
            compare(dialog.text,
                    "While enabled, this app asks the backend, each time it has fresh data, to stage a breakout "
                    + "pending order on XAUUSD when its analysis finds a setup where several indicators agree. "
                    + "The backend chooses the order type, entry price, volume, stop loss and take profit; your "
                    + "Lot size, Stop loss and Take profit settings apply only to manual orders. The app asks "
                    + "only when:\n\n"
                    + "• No position and no pending order is open on XAUUSD\n"
                    + "• The 15-minute cool-down since the last staged order has passed\n"
                    + "• At least one minute has passed since its last request\n\n"
                    + "The backend will refuse to trade unless it is connected to a demo account (DEMO_ONLY "
                    + "setting).\n\n"
                    + "This is a rules-based technical signal, not a guarantee of profit. Only proceed on an account "
                    + "and with an amount you are fully comfortable putting at risk, and keep the app open and "
                    + "monitored while auto-trade is on.");
            verify(!dialog.text.includes("lots"), "the backend chooses the volume");
            const confirm = confirmButton(dialog);
            compare(confirm.text, "Enable");
            compare(confirm.background.color, Qt.color("#9B6819"));
            compare(findChild(dialog.contentItem, "dialogTitle").color, ThemeProvider.palette.text);

            mouseClick(findChild(dialog.contentItem, "dialogCancel"));
            tryCompare(answers, "count", 1);
            compare(answers.signalArguments[0][0], false);
        }
    }
}
