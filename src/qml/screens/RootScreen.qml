// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQml.Models
import Brevenor

// The main screens behind a bottom navigation bar, one for each row of the destination table.
// All are built at once and stay alive, so a screen keeps its scroll position, typed text and
// loaded data while another one is shown; the hidden ones are neither painted nor reachable.
// The keyboard shortcuts live here, so they exist only while the main screens are shown: not on
// the login screen, not behind the disclaimer. They are window shortcuts, which an open modal
// dialog keeps from firing: no key opens a second dialog over one or moves the screens under it.
Rectangle {
    id: root

    // The row of the destination table that is shown.
    property int shownIndex: 0
    // Home's screen, whose buttons the trade keys stand for.
    property DashboardScreen home: null

    objectName: "rootScreen"
    color: ThemeProvider.palette.background

    // Made once the session's disclaimer has been accepted: only now does its polling start.
    Component.onCompleted: TradingProvider.showSession()

    // The keyboard starts on the first control of the screen (once the disclaimer has gone, for
    // one), marked, where a screen reader tells where the user is, not on the screen as a whole.
    // Only after the host that made the screen has given the screen itself the focus.
    Timer {
        running: true
        interval: 0
        onTriggered: root.focusShownScreen()
    }

    // A trade key on another destination goes Home first, so the question opens over the
    // screen whose button it stands for.
    function tradeFromKeyboard(side: string): void {
        root.showFromKeyboard(Destinations.indexOf("home"));
        root.home.trade(side);
    }

    // A destination key takes the keyboard along to the screen it shows, to its first control.
    function showFromKeyboard(index: int): void {
        root.shownIndex = index;
        root.focusShownScreen();
    }

    function focusShownScreen(): void {
        const screen = stack.children[root.shownIndex];
        const first = screen.nextItemInFocusChain(true);
        if (first && root.within(first, screen))
            first.forceActiveFocus(Qt.TabFocusReason);
        else
            navigation.focusDestination(root.shownIndex);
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
    // never stays on an item that is not shown, whatever moved it there or hid it. Nor is it left
    // on a screen or list as a whole, where no ring shows it, as when its control goes (a closed
    // position's tile) or a dialog closes whose opener is gone or hidden.
    readonly property Item focusItem: root.Window.activeFocusItem

    function keepFocusShown(): void {
        if (root.focusItem && root.within(root.focusItem, stack)
                && (!root.focusItem.visible || !root.isControl(root.focusItem)))
            root.focusShownScreen();
    }

    // What a user can meet with Tab or a click: a control, a field, or a list that scrolls by keys.
    function isControl(item: Item): bool {
        // Controls mark the keyboard themselves; fields show their cursor.
        return item.activeFocusOnTab || "visualFocus" in item || "cursorVisible" in item;
    }

    // Later, not inside the change: moving the focus from here would change `focusItem` while
    // its own change is still being told.
    onFocusItemChanged: focusCheck.restart()

    Timer {
        id: focusCheck

        interval: 0
        onTriggered: root.keepFocusShown()
    }
    onShownIndexChanged: root.keepFocusShown()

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
            currentIndex: root.shownIndex

            // One screen for each destination, in the order of the table, all made at once while
            // the main screens are built. Made as the stack's own children, as if written here,
            // so that each belongs to the stack and goes with it.
            Component.onCompleted: {
                for (const screen of Destinations.screens)
                    Qt.createComponent(screen).createObject(stack);
                root.home = stack.children[Destinations.indexOf("home")] as DashboardScreen;
            }
        }

        NavigationBar {
            id: navigation

            objectName: "navigationBar"
            Layout.fillWidth: true
            currentIndex: root.shownIndex
            destinations: Destinations
            onActivated: (index) => root.shownIndex = index
        }
    }

    Instantiator {
        model: Destinations

        delegate: Shortcut {
            required property int index
            required sequence

            onActivated: root.showFromKeyboard(index)
        }
    }

    // Only while the button of that side would take a click.
    Shortcut {
        sequence: KeyboardShortcuts.buy.sequence
        enabled: root.home?.buyEnabled ?? false
        onActivated: root.tradeFromKeyboard("BUY")
    }

    Shortcut {
        sequence: KeyboardShortcuts.sell.sequence
        enabled: root.home?.sellEnabled ?? false
        onActivated: root.tradeFromKeyboard("SELL")
    }

    Shortcut {
        sequence: KeyboardShortcuts.help.sequence
        onActivated: shortcutSheet.open()
    }

    ShortcutSheet {
        id: shortcutSheet
    }
}
