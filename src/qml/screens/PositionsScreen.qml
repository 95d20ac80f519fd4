// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQml.Models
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

        RefreshableList {
            id: list

            objectName: "positionsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            onRefreshRequested: list.track(TradingProvider.qmlRefresh())

            model: ObjectModel {
                ColumnLayout {
                    width: list.width
                    spacing: 10

                    // Above the lists it concerns, which stay as they last loaded.
                    FormErrorBox {
                        objectName: "positionsFailure"
                        Layout.fillWidth: true
                        Layout.topMargin: 14
                        Layout.leftMargin: 14
                        Layout.rightMargin: 14
                        visible: screen.failureText !== ""
                        text: screen.failureText
                    }

                    AppLabel {
                        id: positionsEmpty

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

                    // "Nothing open" is as old as the older of the two lists it stands for.
                    AppLabel {
                        objectName: "positionsEmptyUpdated"
                        Layout.fillWidth: true
                        visible: positionsEmpty.visible && text !== ""
                        text: TradingProvider.staleness.positions !== "" ? TradingProvider.staleness.positions
                                                                         : TradingProvider.staleness.pendingOrders
                        color: screen.theme.mutedGrey
                        font.pixelSize: 12
                        horizontalAlignment: Text.AlignHCenter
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
