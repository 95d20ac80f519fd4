// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// Asks before an open position is closed at the market. It only answers: whoever opened it
// closes the position when the answer is yes.
ModalDialog {
    id: dialog

    // A JS number, so that a ticket beyond 32 bits still reads as plain digits.
    required property real ticket

    objectName: "closePositionDialog"
    title: qsTr("Close position?")
    text: qsTr("Close position #%1 at the current market price?").arg(String(dialog.ticket))
    cancelText: qsTr("Cancel")
    confirmText: qsTr("Close")
}
