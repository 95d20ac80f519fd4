// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// Auto-trade's switch and what it does. Switching on asks first; switching off never does. The
// card only asks: its owner switches auto-trade when `switchRequested` comes.
Card {
    id: card

    // The holder's autoTradeEnabled; the switch shows it and nothing else.
    required property bool switchedOn
    // The settings the confirmation names, read when it opens.
    required property string symbol
    required property int cooldownMinutes

    signal switchRequested(bool on)

    function request(on: bool): void {
        if (!on) {
            card.switchRequested(false);
            return;
        }
        (confirmDialog.createObject(card, {
            symbol: card.symbol,
            cooldownMinutes: card.cooldownMinutes
        }) as ModalDialog).ask((yes) => {
            // A sign-out may have taken the card while the dialog was open.
            if (yes && card)
                card.switchRequested(true);
        });
    }

    groupName: qsTr("Elite auto-trade")

    // Made when asked for, with the settings of that moment, and owned by the card so that it
    // goes with it.
    Component {
        id: confirmDialog

        AutoTradeConfirmDialog {}
    }

    RowLayout {
        anchors.fill: parent
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            AppLabel {
                Layout.fillWidth: true
                text: qsTr("Elite auto-trade")
                color: card.theme.text
                font.pixelSize: ThemeProvider.typeScale.bodyLarge
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                // The group's name and the switch's already say it.
                Accessible.ignored: true
            }
            AppLabel {
                Layout.fillWidth: true
                text: qsTr("Stages price-action breakout pending orders after indicator confirmation")
                color: card.theme.mutedGrey
                font.pixelSize: ThemeProvider.typeScale.small
                wrapMode: Text.Wrap
            }
        }

        AppSwitch {
            objectName: "autoTradeSwitch"
            checked: card.switchedOn
            Accessible.name: qsTr("Elite auto-trade")
            // The switch moves only when the holder says so: a flip is passed on as a request,
            // which the confirmation may still refuse.
            held: true
            onRequested: (on) => card.request(on)
        }
    }
}
