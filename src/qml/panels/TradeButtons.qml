// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// BUY and SELL in equal halves, each asking for confirmation before anything is sent. The panel
// only asks: its owner places the order when `confirmed` comes.
RowLayout {
    id: panel

    // The settings the confirmation names, read when it opens.
    required property string symbol
    required property real lotSize
    required property real slPips
    required property real tpPips
    // Each side's key, as the platform writes it.
    required property string buyKeys
    required property string sellKeys
    // Whether each button takes a click now.
    readonly property bool buyEnabled: buyButton.enabled
    readonly property bool sellEnabled: sellButton.enabled

    signal confirmed(string side)

    // The buttons' way to an order, also open to the trade keys: confirmation first.
    function trade(side: string): void {
        (confirmDialog.createObject(panel, {
            side: side,
            symbol: panel.symbol,
            lotSize: panel.lotSize,
            slPips: panel.slPips,
            tpPips: panel.tpPips
        }) as ModalDialog).ask((yes) => {
            // A sign-out may have taken the panel while the dialog was open.
            if (yes && panel)
                panel.confirmed(side);
        });
    }

    spacing: 12

    // Made when asked for, with the settings of that moment, and owned by the panel so that it
    // goes with it.
    Component {
        id: confirmDialog

        TradeConfirmDialog {}
    }

    // Filled in the side's fixed colour, with a bold label, and named with its key.
    component TradeButton: FilledButton {
        id: button

        required property string keys

        // A preferred width of zero lets the layout split the row evenly.
        Layout.fillWidth: true
        Layout.preferredWidth: 0
        font.bold: true
        Accessible.description: button.keys

        AppToolTip {
            text: KeyboardShortcuts.named(button.text, button.keys)
        }
    }

    TradeButton {
        id: buyButton

        objectName: "buyButton"
        keys: panel.buyKeys
        text: qsTr("BUY")
        fill: ThemeProvider.palette.buyFill
        ink: ThemeProvider.palette.onBuy
        onClicked: panel.trade("BUY")
    }
    TradeButton {
        id: sellButton

        objectName: "sellButton"
        keys: panel.sellKeys
        text: qsTr("SELL")
        fill: ThemeProvider.palette.sellFill
        ink: ThemeProvider.palette.onSell
        onClicked: panel.trade("SELL")
    }
}
