// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Brevenor

// The pending orders and open positions of the last refresh, each with its way out: close a
// position, cancel an order, both after a confirmation. The lists are shown as the backend sent
// them; pulling the list down (or F5) runs a refresh.
Rectangle {
    id: screen

    readonly property ThemePalette theme: ThemeProvider.palette
    // Why the last refresh could not load each list; empty while it loads.
    readonly property string positionsFailure: TradingProvider.failures.positions
    readonly property string ordersFailure: TradingProvider.failures.pendingOrders
    // Said once when both lists failed alike, as the status banner does.
    readonly property string failureText: {
        if (screen.positionsFailure !== "" && screen.positionsFailure === screen.ordersFailure)
            return qsTr("Positions and pending orders could not be refreshed: %1").arg(screen.positionsFailure);
        const lines = [];
        if (screen.ordersFailure !== "")
            lines.push(qsTr("Pending orders could not be refreshed: %1").arg(screen.ordersFailure));
        if (screen.positionsFailure !== "")
            lines.push(qsTr("Positions could not be refreshed: %1").arg(screen.positionsFailure));
        return lines.join("\n");
    }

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

    RefreshKey {
        enabled: screen.visible
        onActivated: list.startRefresh()
    }

    // Owned by the screen, not by the tile that asked: the question stays on screen even when a
    // refresh meanwhile takes its tile away.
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

        // Above the lists it concerns, which stay as they last loaded.
        FormErrorBox {
            objectName: "positionsFailure"
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: screen.failureText !== ""
            text: screen.failureText
        }

        RefreshableList {
            id: list

            objectName: "positionsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 10
            // The list's end must not touch the navigation bar.
            bottomMargin: 16
            onRefreshRequested: list.track(TradingProvider.qmlRefresh())

            // One list through both, so that only the tiles in sight are made: pending orders
            // above, open positions below. The first tile of each carries the heading.
            model: ConcatenatedListModel {
                parts: [TradingProvider.pendingOrders, TradingProvider.positions]
            }
            section.property: "part"

            ColumnLayout {
                id: emptyState

                // In the view rather than in its content: the pull that refreshes it moves nothing.
                parent: list
                width: list.width
                y: 64
                visible: list.count === 0
                spacing: 10

                AppLabel {
                    objectName: "positionsEmpty"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    text: qsTr("No open positions or pending orders")
                    color: screen.theme.mutedGrey
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }

                // "Nothing open" is as old as the older of the two lists it stands for.
                AppLabel {
                    objectName: "positionsEmptyUpdated"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: TradingProvider.staleness.positions !== "" ? TradingProvider.staleness.positions
                                                                     : TradingProvider.staleness.pendingOrders
                    color: screen.theme.mutedGrey
                    font.pixelSize: ThemeProvider.typeScale.small
                    horizontalAlignment: Text.AlignHCenter
                }
            }

            delegate: DelegateChooser {
                role: "part"

                DelegateChoice {
                    roleValue: 0

                    // The tile with, when it is the first pending order, the list's heading. A view's
                    // own section headings are not used: Qt 6.4 cannot make them in a file whose
                    // components are bound.
                    ColumnLayout {
                        id: orderRow

                        required property var model
                        required property int index

                        x: 16
                        width: list.width - 32
                        spacing: 10
                        onParentChanged: list.keepInTabOrder(orderRow, orderRow.index)
                        onIndexChanged: list.keepInTabOrder(orderRow, orderRow.index)

                        Heading {
                            objectName: "pendingOrdersSection"
                            Layout.topMargin: 22
                            visible: orderRow.ListView.section !== orderRow.ListView.previousSection
                            text: qsTr("Pending orders")
                            updatedText: TradingProvider.staleness.pendingOrders
                        }
                        PendingOrderTile {
                            id: orderTile

                            Layout.fillWidth: true
                            ticket: orderRow.model.ticket
                            symbol: orderRow.model.symbol
                            type: orderRow.model.type
                            side: orderRow.model.side
                            kind: orderRow.model.kind
                            priceOpen: orderRow.model.priceOpen
                            sl: orderRow.model.sl
                            tp: orderRow.model.tp
                            muted: TradingProvider.staleness.pendingOrders !== ""
                            onCancelClicked: screen.handleCancel(orderTile.ticket)
                        }
                    }
                }

                DelegateChoice {
                    roleValue: 1

                    ColumnLayout {
                        id: positionRow

                        required property var model
                        required property int index

                        x: 16
                        width: list.width - 32
                        spacing: 10
                        onParentChanged: list.keepInTabOrder(positionRow, positionRow.index)
                        onIndexChanged: list.keepInTabOrder(positionRow, positionRow.index)

                        Heading {
                            objectName: "positionsSection"
                            Layout.topMargin: 22
                            visible: positionRow.ListView.section !== positionRow.ListView.previousSection
                            text: qsTr("Open positions")
                            updatedText: TradingProvider.staleness.positions
                        }
                        PositionTile {
                            id: positionTile

                            Layout.fillWidth: true
                            ticket: positionRow.model.ticket
                            symbol: positionRow.model.symbol
                            type: positionRow.model.type
                            side: positionRow.model.side
                            volume: positionRow.model.volume
                            priceOpen: positionRow.model.priceOpen
                            priceCurrent: positionRow.model.priceCurrent
                            profit: positionRow.model.profit
                            muted: TradingProvider.staleness.positions !== ""
                            onCloseClicked: screen.handleClose(positionTile.ticket)
                        }
                    }
                }
            }
        }
    }
}
