// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Brevenor

Item {
    id: root

    width: 600
    height: 500

    Component {
        id: cardView

        SignalCard {
            width: root.width
        }
    }

    // The votes as a list model with the roles the holder's model has.
    Component {
        id: voteList

        ListModel {}
    }

    TestCase {
        name: "SignalCard"
        when: windowShown

        readonly property color green: ThemeProvider.palette.green
        readonly property color red: ThemeProvider.palette.red
        readonly property color amber: ThemeProvider.palette.amber

        function analysis(changes) {
            const result = Object.assign({
                action: "BUY", confidence: 0.73, price: 2345.671, symbol: "XAUUSD",
                votes: [{ action: "BUY", detail: "RSI 28 is oversold" }, { action: "SELL", detail: "MACD below its signal" }]
            }, changes);
            const votes = createTemporaryObject(voteList, root);
            result.votes.forEach(vote => votes.append(vote));
            result.votes = votes;
            return result;
        }

        function test_confidence_data() {
            return [
                { tag: "nominal", confidence: 0.73, text: "Confidence 73%", fraction: 0.73 },
                { tag: "above one fills the bar", confidence: 1.37, text: "Confidence 137%", fraction: 1 },
                { tag: "below zero leaves it empty", confidence: -0.1, text: "Confidence -10%", fraction: 0 }
            ];
        }

        function test_confidence(data) {
            const card = createTemporaryObject(cardView, root, analysis({ confidence: data.confidence }));
            verify(card);
            compare(findChild(card, "confidenceText").text, data.text);
            const track = findChild(card, "confidenceTrack");
            verify(track.width > 0);
            fuzzyCompare(findChild(card, "confidenceFill").width, track.width * data.fraction, 0.5);
        }

        function test_price_line_data() {
            return [
                { tag: "symbol and price", symbol: "XAUUSD", line: "XAUUSD @ 2345.67" },
                { tag: "no symbol starts with the blank", symbol: "", line: " @ 2345.67" }
            ];
        }

        function test_price_line(data) {
            const card = createTemporaryObject(cardView, root, analysis({ symbol: data.symbol }));
            compare(findChild(card, "priceLine").text, data.line);
        }

        function test_action_colours_data() {
            return [
                { tag: "BUY", action: "BUY", colour: green },
                { tag: "SELL", action: "SELL", colour: red },
                { tag: "HOLD", action: "HOLD", colour: amber }
            ];
        }

        function test_action_colours(data) {
            const card = createTemporaryObject(cardView, root,
                                               analysis({ action: data.action, votes: [{ action: data.action, detail: "only vote" }] }));
            const label = findChild(card, "actionLabel");
            compare(label.text, data.action);
            compare(label.color, data.colour);
            verify(Qt.colorEqual(findChild(card, "actionBox").color, Qt.rgba(data.colour.r, data.colour.g, data.colour.b, 0.15)));
            compare(findChild(card, "confidenceFill").color, data.colour);
            compare(findChild(card, "voteDot").color, data.colour);
        }

        // One row per vote in the backend's order; a long detail wraps rather than runs off.
        function test_votes() {
            const longDetail = "The fast moving average crossed above the slow one two candles ago and the gap keeps widening";
            const card = createTemporaryObject(cardView, root,
                                               analysis({ votes: [{ action: "SELL", detail: "first" }, { action: "HOLD", detail: longDetail }] }));
            card.width = 360;
            const details = [];
            const dots = [];
            (function walk(item) {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i];
                    if (child.objectName === "voteDetail") details.push(child);
                    if (child.objectName === "voteDot") dots.push(child);
                    walk(child);
                }
            })(card.contentItem);
            compare(details.length, 2);
            compare(details[0].text, "first");
            compare(dots[0].color, red);
            compare(dots[1].color, amber);
            tryVerify(() => details[1].lineCount > 1);
            verify(details[1].x + details[1].width <= card.availableWidth + 0.5);

            const none = createTemporaryObject(cardView, root, analysis({ votes: [] }));
            verify(!findChild(none, "voteDot"));
        }
    }
}
