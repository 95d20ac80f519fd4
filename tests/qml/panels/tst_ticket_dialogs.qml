// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Brevenor

// The two questions asked about one ticket: closing a position and cancelling a pending order.
Item {
    id: root

    width: 800
    height: 600

    Component {
        id: closeView

        ClosePositionConfirmDialog {}
    }

    Component {
        id: cancelView

        CancelOrderDialog {}
    }

    SignalSpy {
        id: answers

        signalName: "answered"
    }

    TestCase {
        name: "TicketDialogs"
        when: windowShown

        function opened(component: Component, ticket: real): var {
            const dialog = createTemporaryObject(component, root, { ticket: ticket });
            verify(dialog);
            answers.clear();
            answers.target = dialog;
            dialog.open();
            tryCompare(dialog, "opened", true);
            return dialog;
        }

        // Tickets beyond 32 bits are common on live servers; they must not turn into an
        // exponent or grow separators.
        function test_texts_data() {
            return [
                { tag: "close", view: closeView, ticket: 123456789, name: "closePositionDialog", title: "Close position?",
                  text: "Close position #123456789 at the current market price?", no: "Cancel", yes: "Close" },
                { tag: "close, long ticket in full", view: closeView, ticket: 50012345678, name: "closePositionDialog", title: "Close position?",
                  text: "Close position #50012345678 at the current market price?", no: "Cancel", yes: "Close" },
                { tag: "cancel", view: cancelView, ticket: 42, name: "cancelOrderDialog", title: "Cancel pending order?",
                  text: "Remove pending order #42 from your MT5 account?", no: "Keep order", yes: "Cancel order" },
                { tag: "cancel, long ticket in full", view: cancelView, ticket: 50012345678, name: "cancelOrderDialog", title: "Cancel pending order?",
                  text: "Remove pending order #50012345678 from your MT5 account?", no: "Keep order", yes: "Cancel order" }
            ];
        }

        function test_texts(data) {
            const dialog = opened(data.view, data.ticket);
            compare(dialog.objectName, data.name);
            compare(dialog.title, data.title);
            compare(dialog.text, data.text);
            compare(findChild(dialog.contentItem, "dialogCancel").text, data.no);
            compare(findChild(dialog.contentItem, "dialogConfirm").text, data.yes);
            // A question about money opens on its safe answer.
            verify(findChild(dialog.contentItem, "dialogCancel").activeFocus);
        }

        function test_answer_data() {
            const actions = [
                { tag: "confirm answers yes", act: (dialog) => mouseClick(findChild(dialog.contentItem, "dialogConfirm")), yes: true },
                { tag: "the cancel button answers no", act: (dialog) => mouseClick(findChild(dialog.contentItem, "dialogCancel")), yes: false },
                { tag: "Escape answers no", act: () => keyClick(Qt.Key_Escape), yes: false },
                { tag: "Return on the focused cancel button answers no", act: () => keyClick(Qt.Key_Return), yes: false },
                { tag: "a click outside answers no", act: () => mouseClick(root, 5, 5), yes: false }
            ];
            const rows = [];
            for (const dialog of [{ tag: "close", view: closeView }, { tag: "cancel", view: cancelView }]) {
                for (const action of actions)
                    rows.push(Object.assign({}, action, { tag: dialog.tag + ": " + action.tag, view: dialog.view }));
            }
            return rows;
        }

        function test_answer(data) {
            const dialog = opened(data.view, 41);
            data.act(dialog);
            tryCompare(answers, "count", 1);
            compare(answers.signalArguments[0][0], data.yes);
            tryCompare(dialog, "visible", false);
        }
    }
}
