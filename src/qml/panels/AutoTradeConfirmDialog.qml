// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// Asks before auto-trade is switched on, saying what it will do: ask the backend to stage a
// breakout pending order, with the backend choosing its type, price, size and protection, and
// only under the gates the trading holder keeps. The caller passes the settings in force when it
// opens the dialog; later changes to them do not reach a dialog already on screen.
ModalDialog {
    id: dialog

    required property string symbol
    required property int cooldownMinutes

    objectName: "autoTradeConfirmDialog"
    title: qsTr("Enable auto-trade?")
    text: qsTr("While enabled, this app will ask the backend, after each successful refresh, to stage a breakout pending order on %1 when its analysis finds a high-confluence setup. The backend chooses the order type, entry price, volume, stop loss and take profit. It asks only while:").arg(dialog.symbol) + "\n\n"
          + qsTr("• No position and no pending order is open on %1").arg(dialog.symbol) + "\n"
          + qsTr("• At least %1 minutes have passed since the last staged order").arg(dialog.cooldownMinutes) + "\n"
          + qsTr("• At least one minute has passed since the last request") + "\n\n"
          + qsTr("The backend will refuse to trade unless it is connected to a demo account (DEMO_ONLY setting).") + "\n\n"
          + qsTr("This is a rules-based technical signal, not a guarantee of profit. Only proceed on an account and with an amount you are fully comfortable putting at risk, and keep the app open and monitored while auto-trade is on.")
    cancelText: qsTr("Cancel")
    confirmText: qsTr("Enable")
    // Dark gold: switching automation on is weightier than the theme's everyday accent.
    confirmColor: "#FF9B6819"
    confirmTextColor: "#FFFFFFFF"
}
