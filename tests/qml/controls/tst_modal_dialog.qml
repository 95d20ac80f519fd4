// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Brevenor

Item {
    id: root

    width: 800
    height: 600

    ModalDialog {
        id: dialog

        title: "Log out?"
        text: "You can log back in any time with your email and password."
        cancelText: "Cancel"
        confirmText: "Log out"
    }

    // Shaped like the risk disclaimer: one button, acknowledged by its button or Enter only.
    ModalDialog {
        id: notice

        title: "Before you start"
        text: "Read this first."
        dismissible: false
        confirmOnEnter: true
        confirmText: "I understand"
    }

    SignalSpy {
        id: answers

        target: dialog
        signalName: "answered"
    }

    SignalSpy {
        id: acknowledgements

        target: notice
        signalName: "answered"
    }

    TestCase {
        name: "ModalDialog"
        when: windowShown

        function init() {
            answers.clear();
            dialog.open();
            tryCompare(dialog, "opened", true);
        }

        function cleanup() {
            dialog.close();
            tryCompare(dialog, "visible", false);
        }

        function test_opens_on_cancel() {
            const cancel = findChild(dialog.contentItem, "dialogCancel");
            verify(cancel.activeFocus);
            // Shown, so the user can see what Enter would answer.
            verify(cancel.visualFocus);
        }

        // Keys press only the focused button: the keyboard must travel to the confirm button on
        // purpose before a key can answer yes.
        function test_answer_data() {
            return [
                { tag: "Return presses the focused cancel button", act: () => keyClick(Qt.Key_Return), yes: false },
                { tag: "Enter presses the focused cancel button", act: () => keyClick(Qt.Key_Enter), yes: false },
                { tag: "Space presses the focused cancel button", act: () => keyClick(Qt.Key_Space), yes: false },
                { tag: "Tab to confirm, then Return", act: () => { keyClick(Qt.Key_Tab); keyClick(Qt.Key_Return); }, yes: true },
                { tag: "Tab to confirm, then Space", act: () => { keyClick(Qt.Key_Tab); keyClick(Qt.Key_Space); }, yes: true },
                { tag: "the confirm button", act: () => mouseClick(findChild(dialog.contentItem, "dialogConfirm")), yes: true },
                { tag: "Escape answers no", act: () => keyClick(Qt.Key_Escape), yes: false },
                { tag: "the cancel button", act: () => mouseClick(findChild(dialog.contentItem, "dialogCancel")), yes: false },
                { tag: "a click outside answers no", act: () => mouseClick(root, 5, 5), yes: false }
            ];
        }

        function test_answer(data) {
            data.act();
            tryCompare(answers, "count", 1);
            compare(answers.signalArguments[0][0], data.yes);
            tryCompare(dialog, "visible", false);
        }

        // Opened again after a mouse answer, the keyboard is back on the cancel button.
        function test_every_opening_starts_on_cancel() {
            keyClick(Qt.Key_Tab);
            mouseClick(findChild(dialog.contentItem, "dialogCancel"));
            tryCompare(dialog, "visible", false);
            dialog.open();
            tryCompare(dialog, "opened", true);
            keyClick(Qt.Key_Return);
            tryCompare(answers, "count", 2);
            compare(answers.signalArguments[1][0], false);
        }

        // A notice that must be acknowledged ignores Escape and clicks outside, and takes Enter.
        function test_acknowledgement_only() {
            cleanup();
            acknowledgements.clear();
            notice.open();
            tryCompare(notice, "opened", true);
            keyClick(Qt.Key_Escape);
            mouseClick(root, 5, 5);
            wait(100);
            verify(notice.opened);
            compare(acknowledgements.count, 0);

            keyClick(Qt.Key_Enter);
            tryCompare(acknowledgements, "count", 1);
            compare(acknowledgements.signalArguments[0][0], true);
            tryCompare(notice, "visible", false);
        }
    }
}
