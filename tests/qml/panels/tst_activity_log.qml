// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Brevenor

Item {
    id: root

    width: 600
    height: 800

    Component {
        id: logView

        ActivityLog {
            width: root.width
            shownLines: 3
        }
    }

    // The lines as a list model with the role the holder's model has.
    Component {
        id: lineList

        ListModel {}
    }

    TestCase {
        name: "ActivityLog"
        when: windowShown

        function log(texts: var): var {
            const lines = createTemporaryObject(lineList, root);
            texts.forEach(text => lines.append({ line: text }));
            const made = createTemporaryObject(logView, root, { lines: lines });
            verify(made);
            return made;
        }

        // The texts of the lines that show, top to bottom.
        function shownLines(log: Item): var {
            const layout = findChild(log, "activityEmpty").parent;
            return Array.from(layout.children)
                .filter(item => item.objectName === "activityLine" && item.visible)
                .sort((a, b) => a.y - b.y)
                .map(item => item.text);
        }

        function test_lines_data() {
            return [
                { tag: "none", lines: [], shown: [] },
                { tag: "fewer than the limit", lines: ["12:00:02 b", "12:00:01 a"], shown: ["12:00:02 b", "12:00:01 a"] },
                { tag: "beyond the limit only the first", lines: ["d", "c", "b", "a"], shown: ["d", "c", "b"] },
                // A line is shown as written, never read as markup.
                { tag: "markup as text", lines: ["<b>Order</b> &amp; more"], shown: ["<b>Order</b> &amp; more"] }
            ];
        }

        function test_lines(data) {
            const made = log(data.lines);
            waitForRendering(made);
            compare(shownLines(made), data.shown);
            compare(findChild(made, "activityEmpty").visible, data.lines.length === 0);
            compare(findChild(made, "activityEmpty").text, "No activity yet.");
            const first = findChild(made, "activityLine");
            if (first)
                compare(first.textFormat, Text.PlainText);
        }

        // A new line comes in on top and pushes the oldest shown one out; the empty note goes
        // with the first line and comes back when the log is cleared.
        function test_lines_follow_the_model() {
            const made = log([]);
            const empty = findChild(made, "activityEmpty");
            verify(empty.visible);
            made.lines.insert(0, { line: "a" });
            verify(!empty.visible);
            made.lines.insert(0, { line: "b" });
            made.lines.insert(0, { line: "c" });
            made.lines.insert(0, { line: "d" });
            waitForRendering(made);
            compare(shownLines(made), ["d", "c", "b"]);
            made.lines.clear();
            verify(empty.visible);
            compare(shownLines(made), []);
        }
    }
}
