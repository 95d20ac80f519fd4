// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Brevenor

Rectangle {
    id: root

    width: 400
    height: 200
    color: ThemeProvider.palette.background

    Component {
        id: fieldView

        AppTextField {
            x: 40
            y: 60
            label: "Email"
        }
    }

    TestCase {
        name: "AppTextField"
        when: windowShown

        // The other views' tests expect the first start's theme.
        function cleanup() {
            ThemeProvider.qmlSetMode(AppThemeMode.Golden);
            wait(400);
        }

        function near(shown: color, expected: color): bool {
            return Math.abs(shown.r - expected.r) < 0.02 && Math.abs(shown.g - expected.g) < 0.02
                   && Math.abs(shown.b - expected.b) < 0.02;
        }

        // The floated label stands on what is behind the field: the gap in the top border shows
        // the screen, not a strip of the field's fill, while the border runs on beside it. Focused
        // or not, and in the dark themes, where fill and screen differ most.
        function test_label_gap_shows_the_screen_data() {
            return [
                { tag: "golden, filled", mode: AppThemeMode.Golden, focused: false },
                { tag: "dark, focused", mode: AppThemeMode.Dark, focused: true },
                { tag: "light, filled", mode: AppThemeMode.Light, focused: false }
            ];
        }

        function test_label_gap_shows_the_screen(data) {
            ThemeProvider.qmlSetMode(data.mode);
            const field = createTemporaryObject(fieldView, root, { text: "ann@example.com" });
            verify(field);
            if (data.focused)
                field.forceActiveFocus();
            const label = findChild(field, "floatingLabel");
            const theme = ThemeProvider.palette;
            tryCompare(label, "x", theme.fieldPaddingHorizontal);
            // Past the theme's blend.
            wait(400);
            verify(!near(theme.inputFill, theme.background), "the fill must differ from the screen for the gap to show");
            const image = grabImage(root);
            const left = field.x + label.x;
            // Before the label's first letter, on the row of the top border and down at the
            // label's foot: the screen, with no line of border or fill through the label.
            for (const dx of [-3, -1]) {
                for (const y of [field.y, field.y + label.y + label.height - 1]) {
                    const shown = image.pixel(left + dx, y);
                    verify(near(shown, theme.background), "at " + dx + ", " + y + ": " + shown + " over " + theme.background);
                }
            }
            // Under the label the field goes on, and the border goes on after it.
            verify(near(image.pixel(left + 2, field.y + label.y + label.height + 3), theme.inputFill), "no fill under the label");
            const beyond = image.pixel(left + label.width + 16, field.y);
            verify(!near(beyond, theme.background) && !near(beyond, theme.inputFill), "no border after the label");
        }
    }
}
