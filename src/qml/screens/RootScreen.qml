// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQml.Models
import Brevenor

// The main screens behind a bottom navigation bar. All five are built at once and stay alive,
// so a screen keeps its scroll position, typed text and loaded data while another one is shown;
// the hidden ones are neither painted nor reachable.
// The keyboard shortcuts live here, so they exist only while the main screens are shown: not on
// the login screen, not behind the disclaimer. They are window shortcuts, which an open modal
// dialog keeps from firing: no key opens a second dialog over one or moves the screens under it.
Rectangle {
    id: root

    property int _index: 0

    objectName: "rootScreen"
    color: ThemeProvider.palette.background

    // The keyboard starts on the first control of the screen (once the disclaimer has gone, for
    // one), where a screen reader tells where the user is, not on the screen as a whole. Only
    // after the host that made the screen has given the screen itself the focus.
    Timer {
        running: true
        interval: 0
        onTriggered: root.nextItemInFocusChain(true)?.forceActiveFocus(Qt.OtherFocusReason)
    }

    // A trade key on another destination goes Home first, so the question opens over the
    // screen whose button it stands for.
    function _tradeFromKeyboard(side: string): void {
        root.showFromKeyboard(0);
        dashboard.trade(side);
    }

    // A destination key takes the keyboard along to the screen it shows, to its first control.
    function showFromKeyboard(index: int): void {
        root._index = index;
        root.focusShownScreen();
    }

    function focusShownScreen(): void {
        const screen = stack.children[root._index] as Item;
        const first = screen.nextItemInFocusChain(true);
        if (first && root.within(first, screen))
            first.forceActiveFocus(Qt.ShortcutFocusReason);
        else
            navigation.focusDestination(root._index);
    }

    function within(item: Item, ancestor: Item): bool {
        for (let inside = item; inside; inside = inside.parent) {
            if (inside === ancestor)
                return true;
        }
        return false;
    }

    // A hidden control keeps taking keys while it has the focus: Space would still flip the
    // auto-trade switch or open an order's question from behind another screen. So the focus
    // never stays on an item that is not shown, whatever moved it there or hid it.
    readonly property Item focusItem: root.Window.activeFocusItem

    function keepFocusShown(): void {
        if (root.focusItem && !root.focusItem.visible && root.within(root.focusItem, stack))
            root.focusShownScreen();
    }

    onFocusItemChanged: root.keepFocusShown()
    on_IndexChanged: root.keepFocusShown()

    // Fills and closes that a refresh saw are told on every screen.
    Announcement {
        id: tradeNews

        objectName: "tradeNewsAnnouncement"

        Connections {
            target: TradingProvider

            function onTradeNews(text: string): void {
                tradeNews.say(text);
            }
        }
    }

    // Notices float above the navigation bar rather than over it.
    Binding {
        target: Notices
        property: "bottomInset"
        value: navigation.height
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        StackLayout {
            id: stack

            objectName: "destinations"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: root._index

            DashboardScreen {
                id: dashboard
            }
            ChartScreen {}
            PositionsScreen {}
            HistoryScreen {}
            SettingsScreen {}
        }

        NavigationBar {
            id: navigation

            objectName: "navigationBar"
            Layout.fillWidth: true
            currentIndex: root._index
            // The font has no outlined glyphs, so an unselected destination shows the same
            // glyph as a selected one; the pill and the colours mark the selection.
            destinations: [
                { label: qsTr("Home"), icon: "dashboard", selectedIcon: "dashboard",
                  keys: KeyboardShortcuts.destination(0).nativeText },
                { label: qsTr("Chart"), icon: "show_chart", selectedIcon: "show_chart",
                  keys: KeyboardShortcuts.destination(1).nativeText },
                { label: qsTr("Positions"), icon: "pending_actions", selectedIcon: "pending_actions",
                  keys: KeyboardShortcuts.destination(2).nativeText },
                { label: qsTr("History"), icon: "history", selectedIcon: "history",
                  keys: KeyboardShortcuts.destination(3).nativeText },
                { label: qsTr("Settings"), icon: "settings", selectedIcon: "settings",
                  keys: KeyboardShortcuts.destination(4).nativeText }
            ]
            onActivated: (index) => root._index = index
        }
    }

    Instantiator {
        model: navigation.destinations.length

        delegate: Shortcut {
            required property int index

            sequence: KeyboardShortcuts.destination(index).sequence
            onActivated: root.showFromKeyboard(index)
        }
    }

    // Only while the button of that side would take a click.
    Shortcut {
        sequence: KeyboardShortcuts.buy.sequence
        enabled: dashboard.buyEnabled
        onActivated: root._tradeFromKeyboard("BUY")
    }

    Shortcut {
        sequence: KeyboardShortcuts.sell.sequence
        enabled: dashboard.sellEnabled
        onActivated: root._tradeFromKeyboard("SELL")
    }

    Shortcut {
        sequence: KeyboardShortcuts.help.sequence
        onActivated: shortcutSheet.open()
    }

    ShortcutSheet {
        id: shortcutSheet
    }

    // Every key of the table with what it does, keys in one column and actions in the next.
    component ShortcutSheet: ModalDialog {
        id: sheet

        objectName: "shortcutSheet"
        title: qsTr("Keyboard shortcuts")
        confirmText: qsTr("Close")

        GridLayout {
            Layout.fillWidth: true
            // Filled column by column: the keys first, then the actions beside them.
            flow: GridLayout.TopToBottom
            rows: KeyboardShortcuts.sheet.count
            columnSpacing: 24
            rowSpacing: 10

            Repeater {
                model: KeyboardShortcuts.sheet

                Label {
                    required property string keys

                    objectName: "shortcutKeys"
                    // Level with the first line of an action that wraps.
                    Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                    text: keys
                    font.weight: Font.DemiBold
                    color: sheet.theme.text
                }
            }

            Repeater {
                model: KeyboardShortcuts.sheet

                Label {
                    required property string action

                    objectName: "shortcutAction"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                    text: action
                    wrapMode: Text.Wrap
                    color: sheet.theme.onSurfaceVariant
                }
            }
        }
    }
}
