// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Brevenor

Item {
    id: root

    width: 360
    height: 900

    Component {
        id: disclaimerView

        DisclaimerDialog {}
    }

    TestCase {
        name: "DisclaimerDialog"
        when: windowShown

        // Each bullet's text wraps in a column of its own beside the mark, so its second line
        // starts under its first word, not under the bullet; the text carries no mark itself.
        function test_bullets_hang() {
            const dialog = createTemporaryObject(disclaimerView, root);
            verify(dialog);
            dialog.open();
            tryCompare(dialog, "opened", true);
            const bullets = allNamed(dialog.contentItem, "disclaimerBullet");
            compare(bullets.length, 3);
            for (const bullet of bullets) {
                const mark = findChild(bullet, "bulletMark");
                const text = findChild(bullet, "bulletText");
                compare(mark.text, "\u2022");
                verify(!text.text.startsWith("\u2022"), text.text);
                verify(text.x >= mark.x + mark.width + 4, "text at " + text.x + ", mark ends at " + (mark.x + mark.width));
                verify(text.lineCount > 1, "too wide a window to show the wrap: " + text.text);
                verify(text.x + text.width <= bullet.width + 0.5);
            }
            // A screen reader is given the whole body, marks included, in reading order.
            const description = dialog.description;
            verify(description.startsWith("This app analyzes XAUUSD"), description);
            verify(description.includes("\n\u2022 Use a DEMO account."), description);
            verify(description.endsWith("configuring and supervising."), description);
        }

        function allNamed(item: Item, name: string): var {
            let found = [];
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i];
                if (child.objectName === name)
                    found.push(child);
                found = found.concat(allNamed(child, name));
            }
            return found;
        }
    }
}
