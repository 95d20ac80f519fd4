// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Brevenor

Item {
    id: root

    width: 800
    height: 900

    Component {
        id: cardView

        AutoTradeCard {
            width: root.width
            symbol: "XAUUSD"
            cooldownMinutes: 15
        }
    }

    SignalSpy {
        id: requests

        signalName: "switchRequested"
    }

    TestCase {
        name: "AutoTradeCard"
        when: windowShown

        function card(switchedOn: bool): var {
            const made = createTemporaryObject(cardView, root, { switchedOn: switchedOn });
            verify(made);
            requests.clear();
            requests.target = made;
            return made;
        }

        function dialogOf(card: Item): var {
            return findChild(card, "autoTradeConfirmDialog");
        }

        // The switch shows the holder's state and nothing else, even after a flip.
        function test_switch_follows_the_holder() {
            const made = card(false);
            const toggle = findChild(made, "autoTradeSwitch");
            compare(toggle.checked, false);
            made.switchedOn = true;
            compare(toggle.checked, true);
            mouseClick(toggle);
            compare(requests.count, 1);
            compare(toggle.checked, true, "a flip off waits for the holder");
        }

        function test_switching_off_never_asks_data() {
            return [
                { tag: "click", act: (toggle) => mouseClick(toggle) },
                { tag: "Space", act: (toggle) => { toggle.forceActiveFocus(Qt.TabFocusReason); keyClick(Qt.Key_Space); } }
            ];
        }

        function test_switching_off_never_asks(data) {
            const made = card(true);
            data.act(findChild(made, "autoTradeSwitch"));
            compare(requests.count, 1);
            compare(requests.signalArguments[0][0], false);
            compare(dialogOf(made), null);
        }

        // Switching on asks with the settings of the moment it opens, and requests only a yes.
        function test_switching_on_asks_first_data() {
            return [
                { tag: "Enable", answer: "dialogConfirm", requested: [true] },
                { tag: "Cancel", answer: "dialogCancel", requested: [] },
                { tag: "Escape", answer: "", requested: [] }
            ];
        }

        function test_switching_on_asks_first(data) {
            const made = card(false);
            const toggle = findChild(made, "autoTradeSwitch");
            mouseClick(toggle);
            const dialog = dialogOf(made);
            verify(dialog);
            tryCompare(dialog, "opened", true);
            compare(requests.count, 0);
            compare(toggle.checked, false);
            verify(dialog.text.includes("pending order on XAUUSD"), dialog.text);
            verify(dialog.text.includes("The 15-minute cool-down"), dialog.text);
            // Later settings do not reach a question already asked.
            made.symbol = "XAGUSD";
            made.cooldownMinutes = 30;
            verify(dialog.text.includes("pending order on XAUUSD"), dialog.text);
            verify(dialog.text.includes("The 15-minute cool-down"), dialog.text);

            if (data.answer)
                mouseClick(findChild(dialog.contentItem, data.answer));
            else
                keyClick(Qt.Key_Escape);
            // The dialog is made for one question and goes once answered.
            tryVerify(() => dialogOf(made) === null);
            compare(Array.from(requests.signalArguments, args => args[0]), data.requested);
            compare(toggle.checked, false);
        }
    }
}
