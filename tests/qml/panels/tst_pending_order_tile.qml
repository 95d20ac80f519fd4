// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Brevenor

Item {
    id: root

    width: 600
    height: 400

    Component {
        id: tileView

        PendingOrderTile {
            width: root.width
        }
    }

    Component {
        id: positionView

        PositionTile {
            width: root.width
            ticket: 41
            symbol: "XAUUSD"
            type: "BUY"
            side: TradeSide.Buy
            volume: 0.01
            priceOpen: 2340
            priceCurrent: 2345.6
            profit: 5.6
        }
    }

    SignalSpy {
        id: cancelClicks

        signalName: "cancelClicked"
    }

    TestCase {
        name: "PendingOrderTile"
        when: windowShown

        readonly property color green: ThemeProvider.palette.green
        readonly property color red: ThemeProvider.palette.red

        function tile(changes: var): var {
            const made = createTemporaryObject(tileView, root, Object.assign({
                ticket: 42, symbol: "XAUUSD", type: "BUY_STOP", side: TradeSide.Buy, kind: OrderKind.Stop, priceOpen: 2350.5, sl: 2320, tp: 2410
            }, changes));
            verify(made);
            cancelClicks.clear();
            cancelClicks.target = made;
            return made;
        }

        // The badge shows the type as sent and says it in words; side and kind decide colour and
        // words. A type that is not known is neutral and said as received.
        function test_type_data() {
            const neutral = ThemeProvider.palette.muted;
            return [
                { tag: "buy stop", type: "BUY_STOP", side: TradeSide.Buy, kind: OrderKind.Stop, spoken: "Buy stop",
                  colour: green },
                { tag: "lower-case buy limit", type: "buy_limit", side: TradeSide.Buy, kind: OrderKind.Limit,
                  spoken: "Buy limit", colour: green },
                { tag: "sell limit", type: "SELL_LIMIT", side: TradeSide.Sell, kind: OrderKind.Limit,
                  spoken: "Sell limit", colour: red },
                { tag: "sell stop limit", type: "SELL_STOP_LIMIT", side: TradeSide.Sell, kind: OrderKind.StopLimit,
                  spoken: "Sell stop limit", colour: red },
                { tag: "unknown is neutral", type: "<i>BUY</i>", side: TradeSide.Unknown, kind: OrderKind.Unknown,
                  spoken: "<i>BUY</i>", colour: neutral },
                { tag: "one word is neutral", type: "BUY", side: TradeSide.Unknown, kind: OrderKind.Unknown,
                  spoken: "BUY", colour: neutral }
            ];
        }

        function test_type(data) {
            const made = tile({ type: data.type, side: data.side, kind: data.kind });
            const badge = findChild(made, "badge");
            compare(badge.label, data.type);
            compare(badge.Accessible.name, data.spoken);
            compare(badge.tone, data.colour);
            compare(made.groupName, data.spoken + " order #42");
        }

        function test_prices() {
            const made = tile({ priceOpen: 2350.5, sl: 2320, tp: 2410.456 });
            const expected = [["entryCell", "Entry", "2350.50"], ["stopLossCell", "Stop loss", "2320.00"],
                              ["takeProfitCell", "Take profit", "2410.46"]];
            for (const [name, label, value] of expected) {
                const cell = findChild(made, name);
                compare(findChild(cell, "value").text, value, name);
                compare(cell.Accessible.name, label + " " + value, name);
            }
        }

        // Listed one under the other, an order's values stand in the columns of a position's, at
        // any width: the same grid of four, the order's fourth left empty.
        function test_columns_line_up_with_a_position_data() {
            return [{ tag: "narrow", width: 320 }, { tag: "wide", width: 600 }, { tag: "very wide", width: 1200 }];
        }

        function test_columns_line_up_with_a_position(data) {
            const order = tile({ width: data.width });
            const position = createTemporaryObject(positionView, root, { width: data.width });
            verify(position);
            const pairs = [["entryCell", "volumeCell"], ["stopLossCell", "openCell"], ["takeProfitCell", "currentCell"]];
            for (const [orderCell, positionCell] of pairs) {
                const ordered = findChild(findChild(order, orderCell), "value");
                const held = findChild(findChild(position, positionCell), "value");
                compare(ordered.mapToItem(root, 0, 0).x, held.mapToItem(root, 0, 0).x, orderCell);
                compare(ordered.width, held.width, orderCell);
            }
        }

        // The tile only reports the click, with no dialog of its own: its owner asks first.
        function test_cancel_reports_the_click() {
            const made = tile({ ticket: 50012345678 });
            compare(made.objectName, "pendingOrderTile_50012345678");
            const button = findChild(made, "cancelButton_50012345678");
            compare(button.text, "Cancel");
            compare(button.Accessible.name, "Cancel order #50012345678");
            mouseClick(button);
            tryCompare(cancelClicks, "count", 1);
            compare(findChild(made, "cancelOrderDialog"), null);
        }
    }
}
