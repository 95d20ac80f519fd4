// SPDX-License-Identifier: MIT
import QtQuick
import Brevenor

// The risk disclaimer. It must be acknowledged: no click outside, no Escape, only "I understand"
// (or Enter) closes it.
ModalDialog {
    objectName: "disclaimerDialog"
    title: qsTr("Before you start")
    dismissible: false
    confirmOnEnter: true
    confirmText: qsTr("I understand")
    // Three paragraphs; the middle one is three bullet lines.
    text: qsTr("This app analyzes XAUUSD price data using standard technical indicators (moving averages, RSI, MACD, support/resistance) and can place trades automatically through a MetaTrader 5 account you connect it to.")
          + "\n\n"
          + qsTr("• This is a rules-based analysis tool, not financial advice, and not a guarantee of profit.")
          + "\n"
          + qsTr("• Use a DEMO account. The backend is designed to refuse trading on a live account unless you deliberately reconfigure it.")
          + "\n"
          + qsTr("• Trading involves real risk of loss if you ever connect a live account. Only proceed with money and settings you fully understand and accept.")
          + "\n\n"
          + qsTr("By continuing you confirm you understand this is a tool you are responsible for configuring and supervising.")
}
