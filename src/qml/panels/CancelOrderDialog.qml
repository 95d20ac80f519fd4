// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// Asks before a pending order is removed. It only answers: whoever opened it cancels the order
// when the answer is yes.
ModalDialog {
    id: dialog

    // A JS number, so that a ticket beyond 32 bits still reads as plain digits.
    required property real ticket

    objectName: "cancelOrderDialog"
    title: qsTr("Cancel pending order?")
    text: qsTr("Remove pending order #%1 from your MT5 account?").arg(String(dialog.ticket))
    cancelText: qsTr("Keep order")
    confirmText: qsTr("Cancel order")
}
