// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Brevenor

Item {
    id: root

    width: 400
    height: 300

    IconButton {
        id: button

        x: 100
        y: 100
        iconName: "refresh"
        label: "Refresh"
        keys: "F5"
    }

    TextButton {
        id: elsewhere

        x: 100
        y: 200
        text: "Elsewhere"
    }

    TestCase {
        name: "AppToolTip"
        when: windowShown

        function tip(): AppToolTip {
            for (let i = 0; i < button.data.length; ++i) {
                if (button.data[i] instanceof AppToolTip)
                    return button.data[i];
            }
            return null;
        }

        function init() {
            mouseMove(root, 5, 5);
            elsewhere.forceActiveFocus(Qt.TabFocusReason);
            tryCompare(tip(), "visible", false);
        }

        function test_names_the_key() {
            compare(tip().text, "Refresh (F5)");
        }

        function test_pointer_shows_and_hides() {
            mouseMove(button);
            tryCompare(tip(), "visible", true);
            mouseMove(root, 5, 5);
            tryCompare(tip(), "visible", false);
        }

        // The keyboard arriving shows it, and the pointer leaving hides it even while the
        // button keeps the keyboard.
        function test_pointer_leaving_hides_it_from_a_focused_button() {
            button.forceActiveFocus(Qt.TabFocusReason);
            verify(button.visualFocus);
            tryCompare(tip(), "visible", true);
            mouseMove(button);
            mouseMove(root, 5, 5);
            tryCompare(tip(), "visible", false);
            verify(button.activeFocus);
        }

        function test_keyboard_leaving_hides_it() {
            button.forceActiveFocus(Qt.TabFocusReason);
            tryCompare(tip(), "visible", true);
            keyClick(Qt.Key_Tab);
            verify(!button.activeFocus);
            tryCompare(tip(), "visible", false);
        }
    }
}
