// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Brevenor

Item {
    id: root

    width: 600
    height: 300

    Component {
        id: tileView

        HistoryTile {
            width: root.width
        }
    }

    TestCase {
        name: "HistoryTile"
        when: windowShown

        readonly property color green: ThemeProvider.palette.green
        readonly property color red: ThemeProvider.palette.red

        function tile(changes: var): var {
            const made = createTemporaryObject(tileView, root, Object.assign({
                symbol: "XAUUSD", type: "BUY", side: TradeSide.Buy, volume: 0.01, price: 2345.6, profit: 0, time: 1700000000
            }, changes));
            verify(made);
            return made;
        }

        // The side decides letter and colour; a side that is not known is neutral, never a sell.
        function test_direction_data() {
            return [
                { tag: "BUY", type: "BUY", side: TradeSide.Buy, letter: "B", spoken: "BUY", tone: green },
                { tag: "SELL", type: "SELL", side: TradeSide.Sell, letter: "S", spoken: "SELL", tone: red },
                { tag: "lower case", type: "buy", side: TradeSide.Buy, letter: "B", spoken: "BUY", tone: green },
                { tag: "HOLD is neutral", type: "HOLD", side: TradeSide.Unknown, letter: "?", spoken: "HOLD",
                  tone: ThemeProvider.palette.muted }
            ];
        }

        function test_direction(data) {
            const made = tile({ type: data.type, side: data.side });
            const letter = findChild(made, "typeLetter");
            compare(letter.text, data.letter);
            compare(letter.color, data.tone);
            const circle = findChild(made, "typeCircle");
            compare(circle.Accessible.name, data.spoken);
            verify(Qt.colorEqual(circle.color, Qt.rgba(data.tone.r, data.tone.g, data.tone.b, 0.15)));
            compare(made.groupName, "Closed " + data.spoken + " trade, " + findChild(made, "tradeTime").text);
        }

        function test_figures_data() {
            return [
                { tag: "zero is a gain", volume: 0.01, price: 2345.6, profit: 0, title: "XAUUSD · 0.01 lots @ 2345.60", text: "+0.00", colour: green },
                { tag: "a loss", volume: 1, price: 2300, profit: -7.5, title: "XAUUSD · 1.0 lots @ 2300.00", text: "-7.50", colour: red },
                { tag: "a loss that rounds to zero", volume: 0.5, price: 2310.25, profit: -0.004, title: "XAUUSD · 0.5 lots @ 2310.25", text: "-0.00", colour: red },
                { tag: "not a number is a loss", volume: 0.5, price: 2310.25, profit: NaN, title: "XAUUSD · 0.5 lots @ 2310.25", text: undefined, colour: red }
            ];
        }

        function test_figures(data) {
            const made = tile({ volume: data.volume, price: data.price, profit: data.profit });
            compare(findChild(made, "tradeTitle").text, data.title);
            const profit = findChild(made, "tradeProfit");
            if (data.text !== undefined)
                compare(profit.text, data.text);
            compare(profit.color, data.colour);
        }

        // The time is the local one, to the second; a time no calendar can show reads as a dash.
        function test_time_data() {
            return [
                { tag: "a real time", time: 1700000000, pattern: /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/ },
                { tag: "not a number", time: NaN, pattern: /^—$/ }
            ];
        }

        function test_time(data) {
            const made = tile({ time: data.time });
            verify(data.pattern.test(findChild(made, "tradeTime").text), findChild(made, "tradeTime").text);
        }
    }
}
