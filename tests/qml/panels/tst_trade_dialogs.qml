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
            return findChild(dialog.footer, "dialogConfirm");
        }

        function test_trade_dialog_data() {
            return [
                { tag: "BUY", side: "BUY", colour: "#22A66A", ink: "#000000" },
                { tag: "SELL", side: "SELL", colour: "#D9534F", ink: "#FFFFFF" }
            ];
        }

        function test_trade_dialog(data) {
            const dialog = opened(tradeView, {
                side: data.side, symbol: root.defaults.symbol, lotSize: root.defaults.lotSize,
                slPips: root.defaults.slPips, tpPips: root.defaults.tpPips
            });
            compare(dialog.objectName, "tradeConfirmDialog");
            compare(dialog.title, "Confirm " + data.side);
            compare(dialog.header.color, Qt.color(data.colour));
            compare(dialog.text,
                    "Place a " + data.side + " market order on XAUUSD\n\n"
                    + "Volume: 0.01 lots\nStop loss: 300.0 pips\nTake profit: 600.0 pips\n\n"
                    + "This will be sent to the account currently connected on your backend. Make sure that "
                    + "account is a DEMO account unless you have deliberately decided to trade live.");
            const confirm = confirmButton(dialog);
            compare(confirm.text, "Confirm");
            compare(confirm.background.color, Qt.color(data.colour));
            compare(confirm.contentItem.color, Qt.color(data.ink));
            compare(findChild(dialog.footer, "dialogCancel").text, "Cancel");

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
            const dialog = opened(autoTradeView, root.defaults);
            compare(dialog.objectName, "autoTradeConfirmDialog");
            compare(dialog.title, "Enable auto-trade?");
            compare(dialog.text,
                    "While enabled, this app will automatically place a market order whenever the analysis signal "
                    + "is BUY or SELL with sufficient confidence, as long as:\n\n"
                    + "• No position is already open on XAUUSD\n"
                    + "• At least 15 minutes have passed since the last automatic trade\n\n"
                    + "Each order uses 0.01 lots with a 300.0-pip stop loss and 600.0-pip take profit. The backend "
                    + "will refuse to trade unless it is connected to a demo account (DEMO_ONLY setting).\n\n"
                    + "This is a rules-based technical signal, not a guarantee of profit. Only proceed on an account "
                    + "and with an amount you are fully comfortable putting at risk, and keep the app open and "
                    + "monitored while auto-trade is on.");
            const confirm = confirmButton(dialog);
            compare(confirm.text, "Enable");
            compare(confirm.background.color, Qt.color("#9B6819"));
            compare(dialog.header.color, ThemeProvider.palette.text);

            mouseClick(findChild(dialog.footer, "dialogCancel"));
            tryCompare(answers, "count", 1);
            compare(answers.signalArguments[0][0], false);
        }
    }
}
