// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// The current analysis: the signal, how confident it is, the symbol and price it was made at,
// and what each indicator voted.
Card {
    id: card

    // The trading holder's analysis, member by member, so that each part follows its own value.
    // "BUY", "SELL" or "HOLD".
    required property string action
    required property real confidence
    required property real price
    // Empty when the backend names none.
    required property string symbol
    // A list model with the roles action and detail, in the backend's order.
    required property QtObject votes

    readonly property color actionColor: ThemeProvider.palette.colorForAction(card.action)
    // The backend may send a confidence outside 0..1; the text shows it as sent, the bar cannot.
    readonly property real barFraction: card.confidence > 0 ? Math.min(1, card.confidence) : 0

    component VoteRow: RowLayout {
        id: voteRow

        required property string action
        required property string detail

        spacing: 10

        FontMetrics {
            id: detailMetrics

            font: detail.font
        }

        // Level with the first line of the detail, however many lines it wraps to.
        Rectangle {
            objectName: "voteDot"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: Math.max(0, (detailMetrics.height - 8) / 2)
            implicitWidth: 8
            implicitHeight: 8
            radius: ThemeProvider.palette.radiusExtraSmall
            color: ThemeProvider.palette.colorForAction(voteRow.action)
        }
        AppLabel {
            id: detail

            objectName: "voteDetail"
            Layout.fillWidth: true
            text: voteRow.detail
            color: ThemeProvider.palette.mutedGrey
            font.pixelSize: ThemeProvider.typeScale.label
            wrapMode: Text.Wrap
        }
    }

    groupName: qsTr("Signal")

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 14

            Rectangle {
                objectName: "actionBox"
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTr("Signal %1").arg(card.action)
                implicitWidth: actionLabel.implicitWidth + 24
                implicitHeight: actionLabel.implicitHeight + 12
                radius: ThemeProvider.palette.radiusMedium
                color: Qt.alpha(card.actionColor, 0.15)
                border.width: 1
                border.color: Qt.alpha(card.actionColor, 0.5)

                AppLabel {
                    id: actionLabel

                    objectName: "actionLabel"
                    anchors.centerIn: parent
                    text: card.action
                    color: card.actionColor
                    font.pixelSize: ThemeProvider.typeScale.titleSmall
                    font.bold: true
                    font.letterSpacing: 1
                    Accessible.ignored: true
                }

                // A new signal is told as it comes.
                Announcement {
                    objectName: "signalAnnouncement"
                    text: card.action.length > 0 ? qsTr("Signal %1").arg(card.action) : ""
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6

                AppLabel {
                    objectName: "confidenceText"
                    Layout.fillWidth: true
                    text: qsTr("Confidence ") + Format.percent(card.confidence)
                    color: ThemeProvider.palette.mutedGrey
                    elide: Text.ElideRight
                }

                Rectangle {
                    id: track

                    objectName: "confidenceTrack"
                    Layout.fillWidth: true
                    implicitHeight: 6
                    radius: ThemeProvider.palette.radiusExtraSmall
                    color: ThemeProvider.palette.meterTrack

                    Rectangle {
                        objectName: "confidenceFill"
                        width: track.width * card.barFraction
                        height: parent.height
                        radius: ThemeProvider.palette.radiusExtraSmall
                        color: card.actionColor
                        visible: width > 0
                    }
                }
            }
        }

        AppLabel {
            objectName: "priceLine"
            Layout.fillWidth: true
            text: card.symbol + " @ " + Format.fixed2(card.price)
            color: ThemeProvider.palette.text
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: ThemeProvider.palette.outline
        }

        Repeater {
            model: card.votes

            VoteRow {
                Layout.fillWidth: true
            }
        }
    }
}
