// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Brevenor

Item {
    id: root

    width: 800
    height: 600

    ClosePositionConfirmDialog {
        id: dialog

        ticket: 123456789
    }

    SignalSpy {
        id: answers

        target: dialog
        signalName: "answered"
    }

    TestCase {
        name: "ClosePositionConfirmDialog"
        when: windowShown

        function init() {
            dialog.ticket = 123456789;
            answers.clear();
            dialog.open();
            tryCompare(dialog, "opened", true);
        }

        function cleanup() {
            dialog.close();
            tryCompare(dialog, "visible", false);
        }

        function test_texts() {
            compare(dialog.title, "Close position?");
            compare(dialog.text, "Close position #123456789 at the current market price?");
            compare(findChild(dialog.contentItem, "dialogCancel").text, "Cancel");
            compare(findChild(dialog.contentItem, "dialogConfirm").text, "Close");
        }

        // Tickets beyond 32 bits are common on live servers; they must not turn into an
        // exponent or grow separators.
        function test_long_ticket_in_full() {
            dialog.ticket = 50012345678;
            compare(dialog.text, "Close position #50012345678 at the current market price?");
        }

        function test_answer_data() {
            return [
                { tag: "Close confirms", act: () => mouseClick(findChild(dialog.contentItem, "dialogConfirm")), yes: true },
                { tag: "Cancel answers no", act: () => mouseClick(findChild(dialog.contentItem, "dialogCancel")), yes: false },
                { tag: "Escape answers no", act: () => keyClick(Qt.Key_Escape), yes: false },
                { tag: "a click outside answers no", act: () => mouseClick(root, 5, 5), yes: false }
            ];
        }

        function test_answer(data) {
            data.act();
            tryCompare(answers, "count", 1);
            compare(answers.signalArguments[0][0], data.yes);
            tryCompare(dialog, "visible", false);
        }
    }
}
