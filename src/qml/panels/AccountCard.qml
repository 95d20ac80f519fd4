// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// The account snapshot: login, whether it is a demo or a live account, and its balance, equity
// and floating profit or loss.
Card {
    id: card

    // The trading holder's account, member by member, so that each figure follows its own value.
    required property real login
    required property bool isDemo
    required property real balance
    required property real equity
    required property real profit
    // Empty when the backend names none.
    required property string currency

    component Metric: ColumnLayout {
        id: metric

        required property string label
        // The label as it is said, where the shown one is an abbreviation.
        property string spokenLabel: metric.label
        required property real value
        required property string currency
        // Undefined keeps the theme's text colour.
        property var color
        // When not empty, announced whenever it changes.
        property string alert

        spacing: 4

        // Caption and figure read as one: "Balance 10000.00 USD".
        Accessible.role: Accessible.StaticText
        Accessible.name: metric.spokenLabel + " " + Format.money(metric.value, metric.currency)

        AppLabel {
            Layout.fillWidth: true
            text: metric.label
            color: ThemeProvider.palette.mutedGrey
            font.pixelSize: ThemeProvider.typeScale.small
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        AppLabel {
            objectName: "metricValue"
            Layout.fillWidth: true
            text: Format.money(metric.value, metric.currency)
            color: metric.color === undefined ? ThemeProvider.palette.text : metric.color
            font.pixelSize: ThemeProvider.typeScale.bodyLarge
            font.weight: Font.DemiBold
            // Large amounts in a narrow window shrink before they lose digits.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 10
            elide: Text.ElideRight
            Accessible.ignored: true

            // Inside the figure, so that it takes no room in the layout.
            Announcement {
                objectName: "metricAlert"
                text: metric.alert
            }
        }
    }

    groupName: qsTr("Account")

    ColumnLayout {
        anchors.fill: parent
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            AppLabel {
                objectName: "accountLogin"
                Layout.fillWidth: true
                text: qsTr("Account #") + String(card.login)
                color: ThemeProvider.palette.mutedGrey
                elide: Text.ElideRight
            }

            Rectangle {
                id: badge

                readonly property color tint: card.isDemo ? ThemeProvider.palette.blue : ThemeProvider.palette.red

                objectName: "accountBadge"
                implicitWidth: badgeText.implicitWidth + 16
                implicitHeight: badgeText.implicitHeight + 6
                radius: ThemeProvider.palette.radiusSmall
                color: Qt.alpha(badge.tint, 0.2)

                Accessible.role: Accessible.StaticText
                Accessible.name: badgeText.text

                AppLabel {
                    id: badgeText

                    anchors.centerIn: parent
                    text: card.isDemo ? qsTr("DEMO") : qsTr("LIVE")
                    color: badge.tint
                    font.pixelSize: ThemeProvider.typeScale.caption
                    font.bold: true
                    Accessible.ignored: true
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            // Equal columns: a preferred width of zero lets the layout share the row evenly.
            Metric {
                objectName: "balanceMetric"
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                label: qsTr("Balance")
                value: card.balance
                currency: card.currency
            }
            Metric {
                objectName: "equityMetric"
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                label: qsTr("Equity")
                value: card.equity
                currency: card.currency
            }
            Metric {
                objectName: "profitMetric"
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                label: qsTr("P/L")
                spokenLabel: qsTr("Profit and loss")
                value: card.profit
                currency: card.currency
                // Not a number fails the comparison and reads as a loss.
                color: card.profit >= 0 ? ThemeProvider.palette.green : ThemeProvider.palette.red
                // Said when the P/L crosses zero; the figure itself changes with every price.
                alert: card.profit >= 0 ? (card.profit > 0 ? qsTr("Profit and loss positive") : qsTr("Profit and loss zero"))
                                        : qsTr("Profit and loss negative")
            }
        }
    }
}
