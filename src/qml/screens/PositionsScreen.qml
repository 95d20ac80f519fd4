// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQml.Models
import Brevenor

// The pending orders and open positions of the last refresh, each with its way out: close a
// position, cancel an order, both after a confirmation. The lists are shown as the backend sent
// them; pulling the list down (or F5) runs a refresh.
Rectangle {
    id: screen

    readonly property ThemePalette theme: ThemeProvider.palette

    // Confirms, closes, and tells the outcome. `ticket` is the one the tile showed when it was
    // tapped, so a refresh that reorders the list meanwhile cannot redirect the request.
    function handleClose(ticket: real): void {
        (closeDialogComponent.createObject(screen, { ticket: ticket }) as ModalDialog).ask((yes) => {
            if (!yes || !screen)
                return;
            TradingProvider.qmlClosePosition(ticket).then((result) => {
                // The screen may be gone (signed out), and an error other than a backend
                // failure ends the flow without a word.
                if (!screen || !result.ok)
                    return;
                Notices.show(result.value ? qsTr("Position #%1 closed").arg(String(ticket))
                                          : qsTr("Failed to close position #%1").arg(String(ticket)));
            });
        });
    }

    function handleCancel(ticket: real): void {
        (cancelDialogComponent.createObject(screen, { ticket: ticket }) as ModalDialog).ask((yes) => {
            if (!yes || !screen)
                return;
            TradingProvider.qmlCancelPendingOrder(ticket).then((result) => {
                // Not ok means the backend could not be reached: the order may still be live,
                // so no notice claims either outcome.
                if (!screen || !result.ok)
                    return;
                Notices.show(result.value ? qsTr("Pending order #%1 canceled").arg(String(ticket))
                                          : qsTr("Could not cancel pending order"));
            });
        });
    }

    objectName: "positionsScreen"
    color: screen.theme.background

    component CancelOrderDialog: ModalDialog {
        id: cancelDialog

        required property real ticket

        objectName: "cancelOrderDialog"
        title: qsTr("Cancel pending order?")
        text: qsTr("Remove pending order #%1 from your MT5 account?").arg(String(cancelDialog.ticket))
        cancelText: qsTr("Keep order")
        confirmText: qsTr("Cancel order")
    }

    // The direction of a position or the type of an order, tinted.
    component Badge: Rectangle {
        id: badge

        required property string label
        required property color tone
        // The label as it is said: "Buy stop" for "BUY_STOP".
        property string spokenLabel: badge.label

        objectName: "badge"
        implicitWidth: badgeText.implicitWidth + 16
        implicitHeight: badgeText.implicitHeight + 6
        radius: 6
        color: Qt.alpha(badge.tone, 0.15)
        Accessible.role: Accessible.StaticText
        Accessible.name: badge.spokenLabel

        Label {
            id: badgeText

            anchors.centerIn: parent
            text: badge.label
            color: badge.tone
            font.pixelSize: 12
            font.bold: true
            Accessible.ignored: true
        }
    }

    // A caption over a value, one of the equal columns of a tile.
    component Cell: ColumnLayout {
        id: cell

        required property string label
        required property string value
        property color valueColor: ThemeProvider.palette.text
        // The label as it is said, where the shown one is an abbreviation.
        property string spokenLabel: cell.label

        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 2

        // Caption and value read as one: "Entry 2350.50".
        Accessible.role: Accessible.StaticText
        Accessible.name: cell.spokenLabel + " " + cell.value

        Label {
            Layout.fillWidth: true
            text: cell.label
            font.pixelSize: 12
            color: ThemeProvider.palette.mutedGrey
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        Label {
            objectName: "value"
            Layout.fillWidth: true
            text: cell.value
            color: cell.valueColor
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }

    // Badge and symbol on the left, the ticket on the right.
    component TileHeader: RowLayout {
        id: header

        required property string badgeText
        property string badgeSpoken: header.badgeText
        required property color badgeTone
        required property string symbol
        required property real ticket

        spacing: 8

        Badge {
            label: header.badgeText
            spokenLabel: header.badgeSpoken
            tone: header.badgeTone
        }
        Label {
            Layout.fillWidth: true
            text: header.symbol
            color: ThemeProvider.palette.text
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Label {
            text: "#" + String(header.ticket)
            font.pixelSize: 12
            color: ThemeProvider.palette.mutedGrey
        }
    }

    // One row of the holder's positions model. The tile stays while its ticket does: a refresh
    // changes its values in place, so a press, the hover and the keyboard focus outlive it.
    component PositionTile: Card {
        id: tile

        required property real ticket
        required property string symbol
        // "BUY" or "SELL".
        required property string type
        required property real volume
        required property real priceOpen
        required property real priceCurrent
        required property real profit
        readonly property bool isBuy: tile.type === "BUY"
        // A profit that is not a number counts as a loss.
        readonly property bool inProfit: tile.profit >= 0

        signal closeClicked()

        objectName: "positionTile_" + String(tile.ticket)
        groupName: qsTr("%1 position #%2").arg(tile.isBuy ? qsTr("BUY") : qsTr("SELL")).arg(String(tile.ticket))

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 12

            TileHeader {
                Layout.fillWidth: true
                badgeText: tile.isBuy ? qsTr("BUY") : qsTr("SELL")
                badgeTone: tile.isBuy ? ThemeProvider.palette.green : ThemeProvider.palette.red
                symbol: tile.symbol
                ticket: tile.ticket
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Cell {
                    objectName: "volumeCell"
                    label: qsTr("Volume")
                    value: Format.shortestReal(tile.volume)
                }
                Cell {
                    objectName: "openCell"
                    label: qsTr("Open")
                    value: Format.fixed2(tile.priceOpen)
                }
                Cell {
                    objectName: "currentCell"
                    label: qsTr("Current")
                    value: Format.fixed2(tile.priceCurrent)
                }
                Cell {
                    objectName: "profitCell"
                    label: qsTr("P/L")
                    spokenLabel: qsTr("Profit and loss")
                    value: Format.fixed2(tile.profit)
                    valueColor: tile.inProfit ? ThemeProvider.palette.green : ThemeProvider.palette.red
                }
            }
            OutlinedButton {
                objectName: "closeButton_" + String(tile.ticket)
                Layout.alignment: Qt.AlignRight
                text: qsTr("Close")
                Accessible.name: qsTr("Close position #%1").arg(String(tile.ticket))
                onClicked: tile.closeClicked()
            }
        }
    }

    // One row of the holder's pending orders model, kept while its ticket stays.
    component PendingOrderTile: Card {
        id: tile

        required property real ticket
        required property string symbol
        // As the backend names it, e.g. "BUY_STOP".
        required property string type
        required property real priceOpen
        required property real sl
        required property real tp
        // Compared exactly: "buy_limit" in lower case is not a buy here.
        readonly property bool isBuy: tile.type.startsWith("BUY")
        // The type as it is said: "Buy stop" for "BUY_STOP".
        readonly property string spokenType: {
            const words = tile.type.toLowerCase().replace(/_/g, " ");
            return words.charAt(0).toUpperCase() + words.slice(1);
        }

        signal cancelClicked()

        objectName: "pendingOrderTile_" + String(tile.ticket)
        groupName: qsTr("%1 order #%2").arg(tile.spokenType).arg(String(tile.ticket))

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 12

            TileHeader {
                Layout.fillWidth: true
                badgeText: tile.type
                badgeSpoken: tile.spokenType
                badgeTone: tile.isBuy ? ThemeProvider.palette.green : ThemeProvider.palette.red
                symbol: tile.symbol
                ticket: tile.ticket
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Cell {
                    objectName: "entryCell"
                    label: qsTr("Entry")
                    value: Format.fixed2(tile.priceOpen)
                }
                Cell {
                    objectName: "stopLossCell"
                    label: qsTr("Stop loss")
                    value: Format.fixed2(tile.sl)
                }
                Cell {
                    objectName: "takeProfitCell"
                    label: qsTr("Take profit")
                    value: Format.fixed2(tile.tp)
                }
            }
            OutlinedButton {
                objectName: "cancelButton_" + String(tile.ticket)
                Layout.alignment: Qt.AlignRight
                text: qsTr("Cancel")
                Accessible.name: qsTr("Cancel order #%1").arg(String(tile.ticket))
                onClicked: tile.cancelClicked()
            }
        }
    }

    // A list's title, and when it last loaded once that is a while ago.
    component Heading: RowLayout {
        id: heading

        required property string text
        required property string updatedText

        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 8

        TitleLabel {
            Layout.fillWidth: true
            text: heading.text
            color: ThemeProvider.palette.text
            font.pixelSize: 16
            font.weight: Font.DemiBold
            Accessible.name: heading.text
        }

        Label {
            objectName: "updatedMark"
            visible: heading.updatedText !== ""
            text: heading.updatedText
            color: ThemeProvider.palette.mutedGrey
            font.pixelSize: 12
        }
    }

    Component {
        id: closeDialogComponent

        ClosePositionConfirmDialog {}
    }

    Component {
        id: cancelDialogComponent

        CancelOrderDialog {}
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: qsTr("Orders & positions")
        }

        RefreshableList {
            id: list

            objectName: "positionsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Until the stored settings are in, a refresh would go to the default address.
            onRefreshRequested: {
                if (TradingProvider.settingsReady)
                    list.track(TradingProvider.qmlRefresh());
            }

            model: ObjectModel {
                ColumnLayout {
                    width: list.width
                    spacing: 10

                    Label {
                        objectName: "positionsEmpty"
                        Layout.fillWidth: true
                        Layout.topMargin: 64
                        Layout.leftMargin: 14
                        Layout.rightMargin: 14
                        visible: TradingProvider.pendingOrders.count === 0 && TradingProvider.positions.count === 0
                        text: qsTr("No open positions or pending orders")
                        color: screen.theme.mutedGrey
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                    }

                    ColumnLayout {
                        objectName: "pendingOrdersSection"
                        Layout.fillWidth: true
                        Layout.margins: 14
                        Layout.bottomMargin: 0
                        visible: TradingProvider.pendingOrders.count > 0
                        spacing: 10

                        Heading {
                            text: qsTr("Pending orders")
                            updatedText: TradingProvider.staleness.pendingOrders
                        }
                        Repeater {
                            model: TradingProvider.pendingOrders

                            delegate: PendingOrderTile {
                                id: orderTile

                                Layout.fillWidth: true
                                muted: TradingProvider.staleness.pendingOrders !== ""
                                onCancelClicked: screen.handleCancel(orderTile.ticket)
                            }
                        }
                    }

                    ColumnLayout {
                        objectName: "positionsSection"
                        Layout.fillWidth: true
                        Layout.margins: 14
                        Layout.bottomMargin: 0
                        visible: TradingProvider.positions.count > 0
                        spacing: 10

                        Heading {
                            text: qsTr("Open positions")
                            updatedText: TradingProvider.staleness.positions
                        }
                        Repeater {
                            model: TradingProvider.positions

                            delegate: PositionTile {
                                id: positionTile

                                Layout.fillWidth: true
                                muted: TradingProvider.staleness.positions !== ""
                                onCloseClicked: screen.handleClose(positionTile.ticket)
                            }
                        }
                    }

                    // The list's end must not touch the navigation bar.
                    Item {
                        implicitHeight: 4
                    }
                }
            }
        }
    }
}
