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

        PositionTile {
            width: root.width
        }
    }

    SignalSpy {
        id: closeClicks

        signalName: "closeClicked"
    }

    TestCase {
        name: "PositionTile"
        when: windowShown

        readonly property color green: ThemeProvider.palette.green
        readonly property color red: ThemeProvider.palette.red

        function tile(changes: var): var {
            const made = createTemporaryObject(tileView, root, Object.assign({
                ticket: 41, symbol: "XAUUSD", type: "BUY", side: TradeSide.Buy, volume: 0.01, priceOpen: 2340, priceCurrent: 2345.6, profit: 5.6
            }, changes));
            verify(made);
            closeClicks.clear();
            closeClicks.target = made;
            return made;
        }

        function cell(tile: Item, name: string): Item {
            return findChild(tile, name);
        }

        // The side decides word and colour; a side that is not known shows the type as received,
        // in the theme's neutral colour, never as the other side.
        function test_direction_data() {
            return [
                { tag: "BUY", type: "BUY", side: TradeSide.Buy, badge: "BUY", colour: green },
                { tag: "SELL", type: "SELL", side: TradeSide.Sell, badge: "SELL", colour: red },
                { tag: "lower-case buy", type: "buy", side: TradeSide.Buy, badge: "BUY", colour: green },
                { tag: "HOLD is neutral", type: "HOLD", side: TradeSide.Unknown, badge: "HOLD",
                  colour: ThemeProvider.palette.muted },
                { tag: "markup is neutral, as received", type: "<i>BUY</i>", side: TradeSide.Unknown,
                  badge: "<i>BUY</i>", colour: ThemeProvider.palette.muted }
            ];
        }

        function test_direction(data) {
            const made = tile({ type: data.type, side: data.side, ticket: 50012345678 });
            const badge = findChild(made, "badge");
            compare(badge.label, data.badge);
            compare(badge.tone, data.colour);
            compare(badge.Accessible.name, data.badge);
            compare(made.objectName, "positionTile_50012345678");
            compare(made.groupName, data.badge + " position #50012345678");
        }

        function test_figures_data() {
            return [
                { tag: "a gain is green", profit: 12.5, text: "12.50", colour: green },
                { tag: "zero is green", profit: 0, text: "0.00", colour: green },
                { tag: "a loss that rounds to zero is red", profit: -0.004, text: "-0.00", colour: red },
                { tag: "not a number counts as a loss", profit: NaN, text: undefined, colour: red }
            ];
        }

        function test_figures(data) {
            const made = tile({ profit: data.profit, volume: 0.5, priceOpen: 2340, priceCurrent: 2345.6 });
            const profit = cell(made, "profitCell");
            const shown = findChild(profit, "value");
            if (data.text !== undefined) {
                compare(shown.text, data.text);
                compare(profit.Accessible.name, "Profit and loss " + data.text);
            }
            compare(shown.color, data.colour);
            compare(findChild(cell(made, "volumeCell"), "value").text, "0.5");
            compare(findChild(cell(made, "openCell"), "value").text, "2340.00");
            compare(findChild(cell(made, "currentCell"), "value").text, "2345.60");
            compare(findChild(cell(made, "currentCell"), "value").color, ThemeProvider.palette.text);
            compare(cell(made, "openCell").Accessible.name, "Open 2340.00");
        }

        // The tile only reports the click, with no dialog of its own: its owner asks first.
        function test_close_reports_the_click_data() {
            return [
                { tag: "click", act: (button) => mouseClick(button) },
                { tag: "Space", act: (button) => { button.forceActiveFocus(Qt.TabFocusReason); keyClick(Qt.Key_Space); } },
                { tag: "Return", act: (button) => { button.forceActiveFocus(Qt.TabFocusReason); keyClick(Qt.Key_Return); } }
            ];
        }

        function test_close_reports_the_click(data) {
            const made = tile({ ticket: 77 });
            const button = findChild(made, "closeButton_77");
            compare(button.text, "Close");
            compare(button.Accessible.name, "Close position #77");
            data.act(button);
            tryCompare(closeClicks, "count", 1);
            compare(findChild(made, "closePositionDialog"), null);
        }

        // A refresh changes the figures of the same tile in place.
        function test_figures_follow_the_row() {
            const made = tile({ profit: 5.6 });
            const shown = findChild(cell(made, "profitCell"), "value");
            made.profit = -2.25;
            compare(shown.text, "-2.25");
            compare(shown.color, red);
        }
    }
}
