// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// The risk disclaimer. It must be acknowledged: no click outside, no Escape, only "I understand"
// (or Enter) closes it.
ModalDialog {
    id: disclaimer

    readonly property string opening: qsTr("This app analyzes XAUUSD price data using standard technical indicators (moving averages, RSI, MACD, support/resistance) and can place trades automatically through a MetaTrader 5 account you connect it to.")
    readonly property string noAdvice: qsTr("This is a rules-based analysis tool, not financial advice, and not a guarantee of profit.")
    readonly property string demoFirst: qsTr("Use a DEMO account. The backend is designed to refuse trading on a live account unless you deliberately reconfigure it.")
    readonly property string realRisk: qsTr("Trading involves real risk of loss if you ever connect a live account. Only proceed with money and settings you fully understand and accept.")
    readonly property string closing: qsTr("By continuing you confirm you understand this is a tool you are responsible for configuring and supervising.")
    // The body is laid out here rather than given as the dialog's text; screen readers are
    // given the whole of it in reading order, bullets included, as the dialog's description.
    readonly property string description: disclaimer.opening + "\n\n\u2022 " + disclaimer.noAdvice + "\n\u2022 "
                                          + disclaimer.demoFirst + "\n\u2022 " + disclaimer.realRisk + "\n\n"
                                          + disclaimer.closing

    objectName: "disclaimerDialog"
    title: qsTr("Before you start")
    dismissible: false
    confirmOnEnter: true
    confirmText: qsTr("I understand")

    // One paragraph of the dialog's body, as the dialog's own text is set.
    component Paragraph: AppLabel {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        lineHeight: 1.3
        color: ThemeProvider.palette.onSurfaceVariant
    }

    // A bullet with a hanging indent: wrapped lines start under the text, not under the bullet.
    component Bullet: RowLayout {
        id: bullet

        required property string modelData

        objectName: "disclaimerBullet"
        Layout.fillWidth: true
        spacing: 8

        Paragraph {
            objectName: "bulletMark"
            Layout.fillWidth: false
            Layout.alignment: Qt.AlignTop
            text: "\u2022"
            Accessible.ignored: true
        }
        Paragraph {
            objectName: "bulletText"
            text: bullet.modelData
        }
    }

    Paragraph {
        text: disclaimer.opening
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4

        Repeater {
            model: [disclaimer.noAdvice, disclaimer.demoFirst, disclaimer.realRisk]

            Bullet {}
        }
    }

    Paragraph {
        text: disclaimer.closing
    }
}
