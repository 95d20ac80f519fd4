// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Brevenor

Item {
    id: root

    width: 600
    height: 400

    Component {
        id: cardView

        AccountCard {
            width: root.width
        }
    }

    TestCase {
        name: "AccountCard"
        when: windowShown

        readonly property color green: ThemeProvider.palette.green
        readonly property color red: ThemeProvider.palette.red
        readonly property color blue: ThemeProvider.palette.blue

        function account(changes) {
            return Object.assign({ login: 501234, isDemo: true, balance: 10000, equity: 10012.5, profit: 12.5, currency: "USD" },
                                 changes);
        }

        function amount(card, metricName: string): Item {
            return findChild(findChild(card, metricName), "metricValue");
        }

        function test_amounts_data() {
            return [
                { tag: "zero profit is green", changes: { profit: 0 }, profit: "0.00 USD", colour: green },
                { tag: "a loss that rounds to zero is red", changes: { profit: -0.004 }, profit: "-0.00 USD", colour: red },
                { tag: "not a number counts as a loss", changes: { profit: NaN }, profit: undefined, colour: red },
                { tag: "an empty currency leaves a trailing space", changes: { profit: 3.456, currency: "" }, profit: "3.46 ", colour: green }
            ];
        }

        function test_amounts(data) {
            const card = createTemporaryObject(cardView, root, account(data.changes));
            verify(card);
            const profit = amount(card, "profitMetric");
            if (data.profit !== undefined)
                compare(profit.text, data.profit);
            compare(profit.color, data.colour);
            const currency = data.changes.currency ?? "USD";
            compare(amount(card, "balanceMetric").text, "10000.00 " + currency);
            compare(amount(card, "equityMetric").text, "10012.50 " + currency);
            compare(amount(card, "balanceMetric").color, ThemeProvider.palette.text);
        }

        function test_badge_data() {
            return [
                { tag: "demo", isDemo: true, text: "DEMO", colour: blue },
                { tag: "live", isDemo: false, text: "LIVE", colour: red }
            ];
        }

        function test_badge(data) {
            const card = createTemporaryObject(cardView, root, account({ isDemo: data.isDemo }));
            const badge = findChild(card, "accountBadge");
            compare(badge.Accessible.name, data.text);
            compare(badge.children[0].color, data.colour);
            verify(Qt.colorEqual(badge.color, Qt.rgba(data.colour.r, data.colour.g, data.colour.b, 0.2)));
            compare(findChild(card, "accountLogin").text, "Account #501234");
        }

        // A stale card's mark keeps the card's padding from its border and stays clear of the
        // badge; gone, it leaves the content where a current card has it.
        function test_updated_mark_has_room_of_its_own() {
            const card = createTemporaryObject(cardView, root, account({}));
            const badge = findChild(card, "accountBadge");
            const currentTop = badge.mapToItem(card, 0, 0).y;
            card.updatedText = "Last updated 12:00:00";
            const mark = findChild(card, "updatedMark");
            verify(mark.visible);
            tryVerify(() => badge.mapToItem(card, 0, 0).y > currentTop);
            const markBox = mark.mapToItem(card, 0, 0, mark.width, mark.height);
            const badgeBox = badge.mapToItem(card, 0, 0, badge.width, badge.height);
            compare(markBox.y, card.padding);
            compare(card.width - markBox.x - markBox.width, card.padding);
            verify(badgeBox.y >= markBox.y + markBox.height + 8,
                   "badge at " + badgeBox.y + ", mark ends at " + (markBox.y + markBox.height));
            card.updatedText = "";
            tryCompare(card, "topPadding", card.padding);
            tryVerify(() => badge.mapToItem(card, 0, 0).y === currentTop);
        }

        // The three columns share the row evenly, whatever their amounts.
        function test_metrics_have_equal_width_at_360() {
            const card = createTemporaryObject(cardView, root, account({ balance: 1234567.89, profit: -5 }));
            card.width = 360;
            const balance = findChild(card, "balanceMetric");
            const equity = findChild(card, "equityMetric");
            const profit = findChild(card, "profitMetric");
            tryCompare(balance, "width", equity.width);
            compare(profit.width, balance.width);
            verify(profit.x + profit.width <= card.availableWidth + 0.5);
        }
    }
}
