// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Layouts
import QtTest
import Brevenor

Item {
    id: root

    width: 600
    height: 400

    ColumnLayout {
        anchors.fill: parent

        TextButton {
            id: before

            text: "Before"
        }

        // Owned as a screen owns it: the choice moves only when the owner takes what the
        // picker reports.
        SegmentedPicker {
            id: picker

            Layout.fillWidth: true
            options: [
                { label: "Light", icon: "light_mode" },
                { label: "Dark", icon: "dark_mode" },
                { label: "Golden", icon: "wb_sunny" }
            ]
            onActivated: (index) => picker.currentIndex = index
        }

        TextButton {
            id: after

            text: "After"
        }
    }

    SignalSpy {
        id: choices

        target: picker
        signalName: "activated"
    }

    TestCase {
        name: "SegmentedPicker"
        when: windowShown

        readonly property var labels: ["Light", "Dark", "Golden"]

        function segment(index: int): Item {
            const row = picker.children[1];
            for (let i = 0; i < row.children.length; ++i) {
                if (row.children[i].Accessible.name === labels[index])
                    return row.children[i];
            }
            return null;
        }

        // Enters the picker from the control before it, as a keyboard user does.
        function init() {
            picker.currentIndex = 2;
            choices.clear();
            before.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Tab);
        }

        // Tab stops once, on the choice in force, and leaves past the others.
        function test_tab_enters_on_the_choice() {
            const golden = segment(2);
            compare(golden.Accessible.name, "Golden");
            verify(golden.activeFocus);
            verify(golden.visualFocus);
            keyClick(Qt.Key_Tab);
            verify(after.activeFocus);
            keyClick(Qt.Key_Backtab);
            verify(golden.activeFocus);
        }

        function test_keys_data() {
            return [
                { tag: "Left", key: Qt.Key_Left, chosen: [1] },
                { tag: "Up", key: Qt.Key_Up, chosen: [1] },
                { tag: "Right wraps to the first", key: Qt.Key_Right, chosen: [0] },
                { tag: "Down wraps to the first", key: Qt.Key_Down, chosen: [0] },
                { tag: "Space changes nothing", key: Qt.Key_Space, chosen: [] },
                { tag: "Return changes nothing", key: Qt.Key_Return, chosen: [] },
                { tag: "Enter changes nothing", key: Qt.Key_Enter, chosen: [] }
            ];
        }

        // An arrow moves the choice, reported as a click would be, and the ring goes with it.
        function test_keys(data) {
            keyClick(data.key);
            compare(choices.signalArguments.map(args => args[0]), data.chosen);
            const now = data.chosen.length > 0 ? data.chosen[0] : 2;
            compare(picker.currentIndex, now);
            verify(segment(now).activeFocus);
            verify(segment(now).visualFocus);
        }

        // A click chooses too, and takes the keyboard along.
        function test_click_chooses() {
            mouseClick(segment(0));
            compare(choices.signalArguments.map(args => args[0]), [0]);
            compare(picker.currentIndex, 0);
            verify(segment(0).activeFocus);
            mouseClick(segment(0));
            compare(choices.count, 1);
        }
    }
}
