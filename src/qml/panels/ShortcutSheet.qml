// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// Every key of the main screens with what it does, keys in one column and actions in the next.
ModalDialog {
    id: sheet

    objectName: "shortcutSheet"
    title: qsTr("Keyboard shortcuts")
    confirmText: qsTr("Close")

    GridLayout {
        Layout.fillWidth: true
        // Filled column by column: the keys first, then the actions beside them.
        flow: GridLayout.TopToBottom
        rows: KeyboardShortcuts.sheet.count
        columnSpacing: 24
        rowSpacing: 10

        Repeater {
            model: KeyboardShortcuts.sheet

            AppLabel {
                required property string keys

                objectName: "shortcutKeys"
                // Level with the first line of an action that wraps.
                Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                text: keys
                font.weight: Font.DemiBold
                color: sheet.theme.text
            }
        }

        Repeater {
            model: KeyboardShortcuts.sheet

            AppLabel {
                required property string action

                objectName: "shortcutAction"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                text: action
                wrapMode: Text.Wrap
                color: sheet.theme.onSurfaceVariant
            }
        }
    }
}
