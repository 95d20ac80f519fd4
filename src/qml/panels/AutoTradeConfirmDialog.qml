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
    text: qsTr("While enabled, this app asks the backend, each time it has fresh data, to stage a breakout pending order on %1 when its analysis finds a setup where several indicators agree. The backend chooses the order type, entry price, volume, stop loss and take profit; your Lot size, Stop loss and Take profit settings apply only to manual orders. The app asks only when:").arg(dialog.symbol) + "\n\n"
          + qsTr("• No position and no pending order is open on %1").arg(dialog.symbol) + "\n"
          + qsTr("• The %1-minute cool-down since the last staged order has passed").arg(dialog.cooldownMinutes) + "\n"
          + qsTr("• At least one minute has passed since its last request") + "\n\n"
          + qsTr("The backend will refuse to trade unless it is connected to a demo account (DEMO_ONLY setting).") + "\n\n"
          + qsTr("This is a rules-based technical signal, not a guarantee of profit. Only proceed on an account and with an amount you are fully comfortable putting at risk, and keep the app open and monitored while auto-trade is on.")
    cancelText: qsTr("Cancel")
    confirmText: qsTr("Enable")
    // Dark gold: switching automation on is weightier than the theme's everyday accent.
    confirmColor: ThemeProvider.palette.goldFill
    confirmTextColor: ThemeProvider.palette.onGold
}
