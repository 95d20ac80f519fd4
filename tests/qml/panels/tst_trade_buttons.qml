// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Brevenor

Item {
    id: root

    width: 800
    height: 900

    Component {
        id: buttonsView

        TradeButtons {
            width: 360
            symbol: "XAUUSD"
            lotSize: 0.01
            slPips: 300
            tpPips: 600
            buyKeys: "Ctrl+B"
            sellKeys: "Ctrl+S"
        }
    }

    SignalSpy {
        id: orders

        signalName: "confirmed"
    }

    TestCase {
        name: "TradeButtons"
        when: windowShown

        function buttons(): var {
            const made = createTemporaryObject(buttonsView, root);
            verify(made);
            orders.clear();
            orders.target = made;
            return made;
        }

        function dialogOf(panel: Item): var {
            return findChild(panel, "tradeConfirmDialog");
        }

        function test_sides_data() {
            return [
                // The sell red is a shade darker than the trading red, so its white text is legible.
                { tag: "BUY", button: "buyButton", side: "BUY", fill: "#22A66A", ink: "#000000", keys: "Ctrl+B" },
                { tag: "SELL", button: "sellButton", side: "SELL", fill: "#CD4A47", ink: "#FFFFFF", keys: "Ctrl+S" }
            ];
        }

        // Each button fills its half in its side's colour, names its key, and asks before an
        // order for its own side; only a yes passes the order on.
        function test_sides(data) {
            const panel = buttons();
            const button = findChild(panel, data.button);
            compare(button.text, data.side);
            compare(button.background.color, Qt.color(data.fill));
            compare(button.contentItem.color, Qt.color(data.ink));
            compare(button.Accessible.description, data.keys);
            tryCompare(button, "width", (panel.width - panel.spacing) / 2);

            mouseClick(button);
            const dialog = dialogOf(panel);
            verify(dialog);
            tryCompare(dialog, "opened", true);
            compare(dialog.side, data.side);
            compare(orders.count, 0);
            mouseClick(findChild(dialog.contentItem, "dialogConfirm"));
            tryCompare(orders, "count", 1);
            compare(orders.signalArguments[0][0], data.side);
            tryVerify(() => dialogOf(panel) === null);
        }

        // The trade keys' way in: the same question, and a no sends nothing.
        function test_declined_trade_sends_nothing_data() {
            return [
                { tag: "Cancel", act: (dialog) => mouseClick(findChild(dialog.contentItem, "dialogCancel")) },
                { tag: "Escape", act: () => keyClick(Qt.Key_Escape) },
                { tag: "Return on the focused cancel button", act: () => keyClick(Qt.Key_Return) }
            ];
        }

        function test_declined_trade_sends_nothing(data) {
            const panel = buttons();
            panel.trade("SELL");
            const dialog = dialogOf(panel);
            tryCompare(dialog, "opened", true);
            compare(dialog.side, "SELL");
            data.act(dialog);
            tryVerify(() => dialogOf(panel) === null);
            compare(orders.count, 0);
        }

        // The question names the settings in force when it opens, and keeps them.
        function test_dialog_keeps_the_settings_it_opened_with() {
            const panel = buttons();
            panel.trade("BUY");
            const dialog = dialogOf(panel);
            tryCompare(dialog, "opened", true);
            const asked = dialog.text;
            verify(asked.startsWith("Place a BUY market order on XAUUSD\n\nVolume: 0.01 lots\nStop loss: 300.0 pips\n"
                                    + "Take profit: 600.0 pips\n"), asked);
            panel.symbol = "XAGUSD";
            panel.lotSize = 0.5;
            compare(dialog.text, asked);
            keyClick(Qt.Key_Escape);
            tryVerify(() => dialogOf(panel) === null);
        }

        // The trade keys follow whether each button takes a click.
        function test_enabled_follows_the_buttons() {
            const panel = buttons();
            verify(panel.buyEnabled && panel.sellEnabled);
            panel.enabled = false;
            verify(!panel.buyEnabled && !panel.sellEnabled);
        }
    }
}
