// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Brevenor

Item {
    width: 400
    height: 600

    // A task that completes when the test says so.
    QtObject {
        id: pending

        property var callbacks: []

        function then(callback: var): void {
            pending.callbacks.push(callback);
        }

        function complete(): void {
            const waiting = pending.callbacks;
            pending.callbacks = [];
            waiting.forEach(callback => callback());
        }
    }

    RefreshableList {
        id: list

        anchors.fill: parent
        focus: true
        model: 40
        delegate: Text {
            required property int index

            height: 40
            text: "Row " + index
        }
        onRefreshRequested: list.track(pending)
    }

    SignalSpy {
        id: requests

        target: list
        signalName: "refreshRequested"
    }

    TestCase {
        name: "RefreshableList"
        when: windowShown

        function pullDown(distance: real): void {
            mouseDrag(list, 200, 40, 0, distance, Qt.LeftButton, Qt.NoModifier, 20);
        }

        function test_spinner_stays_until_the_task_completes() {
            const spinner = findChild(list, "refreshSpinner");
            pullDown(40);
            tryCompare(list, "verticalOvershoot", 0);
            compare(requests.count, 0, "a short pull does not refresh");

            pullDown(300);
            compare(requests.count, 1);
            verify(list.refreshing);
            tryVerify(() => spinner.visible && list.verticalOvershoot === 0);

            pullDown(300);
            list.startRefresh();
            compare(requests.count, 1, "a refresh under way takes no second one");
            verify(spinner.visible);

            pending.complete();
            verify(!list.refreshing);
            tryVerify(() => !spinner.visible);

            list.startRefresh();
            compare(requests.count, 2);
            pending.complete();
        }
    }
}
