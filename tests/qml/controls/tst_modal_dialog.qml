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

    SignalSpy {
        id: answers

        target: dialog
        signalName: "answered"
    }

    TestCase {
        name: "ModalDialog"
        when: windowShown

        function init() {
            dialog.dismissible = true;
            answers.clear();
            dialog.open();
            tryCompare(dialog, "opened", true);
        }

        function cleanup() {
            dialog.close();
            tryCompare(dialog, "visible", false);
        }

        function test_answer_data() {
            return [
                { tag: "Enter confirms", act: () => keyClick(Qt.Key_Return), yes: true },
                { tag: "the confirm button", act: () => mouseClick(findChild(dialog.footer, "dialogConfirm")), yes: true },
                { tag: "Escape answers no", act: () => keyClick(Qt.Key_Escape), yes: false },
                { tag: "the cancel button", act: () => mouseClick(findChild(dialog.footer, "dialogCancel")), yes: false },
                { tag: "a click outside answers no", act: () => mouseClick(root, 5, 5), yes: false }
            ];
        }

        function test_answer(data) {
            data.act();
            tryCompare(answers, "count", 1);
            compare(answers.signalArguments[0][0], data.yes);
            tryCompare(dialog, "visible", false);
        }

        // A dialog that must be acknowledged ignores Escape and clicks outside.
        function test_acknowledgement_only() {
            dialog.dismissible = false;
            keyClick(Qt.Key_Escape);
            mouseClick(root, 5, 5);
            wait(100);
            verify(dialog.opened);
            compare(answers.count, 0);

            keyClick(Qt.Key_Enter);
            tryCompare(answers, "count", 1);
            compare(answers.signalArguments[0][0], true);
        }
    }
}
