pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// Asks before auto-trade is switched on, naming the rules and the order size it will use. The
// caller passes the settings in force when it opens the dialog; later changes to them do not
// reach a dialog already on screen.
ModalDialog {
    id: dialog

    required property string symbol
    required property real lotSize
    required property real slPips
    required property real tpPips
    required property int cooldownMinutes

    objectName: "autoTradeConfirmDialog"
    title: qsTr("Enable auto-trade?")
    text: qsTr("While enabled, this app will automatically place a market order whenever the analysis signal is BUY or SELL with sufficient confidence, as long as:") + "\n\n"
          + qsTr("• No position is already open on %1").arg(dialog.symbol) + "\n"
          + qsTr("• At least %1 minutes have passed since the last automatic trade").arg(dialog.cooldownMinutes) + "\n\n"
          + qsTr("Each order uses %1 lots with a %2-pip stop loss and %3-pip take profit. The backend will refuse to trade unless it is connected to a demo account (DEMO_ONLY setting).")
              .arg(Format.shortestReal(dialog.lotSize)).arg(Format.shortestReal(dialog.slPips)).arg(Format.shortestReal(dialog.tpPips)) + "\n\n"
          + qsTr("This is a rules-based technical signal, not a guarantee of profit. Only proceed on an account and with an amount you are fully comfortable putting at risk, and keep the app open and monitored while auto-trade is on.")
    cancelText: qsTr("Cancel")
    confirmText: qsTr("Enable")
    // Dark gold: switching automation on is weightier than the theme's everyday accent.
    confirmColor: "#FF9B6819"
    confirmTextColor: "#FFFFFFFF"
}
