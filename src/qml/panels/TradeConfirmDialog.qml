// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// Asks before a manual market order. The caller passes the settings in force when it opens the
// dialog; later changes to them do not reach a dialog already on screen.
ModalDialog {
    id: dialog

    required property string side
    required property string symbol
    required property real lotSize
    required property real slPips
    required property real tpPips

    objectName: "tradeConfirmDialog"
    title: qsTr("Confirm %1").arg(dialog.side)
    text: qsTr("Place a %1 market order on %2").arg(dialog.side).arg(dialog.symbol) + "\n\n"
          + qsTr("Volume: %1 lots").arg(Format.shortestReal(dialog.lotSize)) + "\n"
          + qsTr("Stop loss: %1 pips").arg(Format.shortestReal(dialog.slPips)) + "\n"
          + qsTr("Take profit: %1 pips").arg(Format.shortestReal(dialog.tpPips)) + "\n\n"
          + qsTr("This will be sent to the account currently connected on your backend. Make sure that account is a DEMO account unless you have deliberately decided to trade live.")
    cancelText: qsTr("Cancel")
    confirmText: qsTr("Confirm")
    // Looked up once: the side does not change while the dialog is open.
    titleColor: ThemeProvider.palette.colorForAction(dialog.side)
    // The fill and text of the dashboard's own button for the side.
    confirmColor: ThemeProvider.palette.fillForAction(dialog.side)
    confirmTextColor: ThemeProvider.palette.inkOnFillForAction(dialog.side)
}
