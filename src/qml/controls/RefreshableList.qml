// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Brevenor

// A scrolling list that refreshes when pulled down past its top, or when its screen's F5 calls
// startRefresh. It asks its owner
// with `refreshRequested`; the owner starts the work and hands its task to `track`
// (onRefreshRequested: list.track(TradingProvider.qmlRefresh())), and the spinner stays until
// that task completes. A pull or F5 during a refresh is ignored.
ListView {
    id: list

    readonly property ThemePalette theme: ThemeProvider.palette
    property bool refreshing: false
    readonly property real pullThreshold: 80
    readonly property real pulled: Math.max(0, -list.verticalOvershoot)

    signal refreshRequested()

    function startRefresh(): void {
        if (!list.refreshing)
            list.refreshRequested();
    }

    // Shows the spinner until `task` (a QmlTask, or anything with then()) completes.
    function track(task: var): void {
        list.refreshing = true;
        task.then(() => {
            // The list may have gone while the task ran.
            if (list)
                list.refreshing = false;
        });
    }

    // Puts a row made from the model's row `index` between its neighbours in the Tab order. A view
    // makes rows as they come into sight, from either end, and Tab follows the order in which items
    // stand among their siblings: rows with controls call this when made and when their index
    // changes, so that Tab walks them in the list's order. A row is made before the view takes it
    // in, so "made" is when its parent changes.
    function keepInTabOrder(row: Item, index: int): void {
        TabOrder.placeBetween(row, list.itemAtIndex(index - 1), list.itemAtIndex(index + 1));
    }

    // The list is no Tab stop of its own, which would announce nothing: Tab goes to the controls
    // in it, and the list scrolls to show the one that has the keyboard.
    readonly property FocusInView focusKeeper: FocusInView {
        flickable: list
        // The rows that came into sight are made now rather than at the next frame, so that the
        // next Tab, however quick, finds the row after the one shown.
        onRevealed: list.forceLayout()
    }

    // Rows just outside the view are made at once, not in the background as the rows of the cache
    // are: a Tab pressed before the next row is ready would leave the list.
    displayMarginBeginning: 320
    displayMarginEnd: 320

    boundsBehavior: Flickable.DragOverBounds
    clip: true
    // No current row and nothing that follows one: a view's highlight glides after its current
    // row whenever that row moves or grows, and would keep drawing frames while nothing changed.
    currentIndex: -1
    highlightFollowsCurrentItem: false
    keyNavigationEnabled: false

    ScrollBar.vertical: AppScrollBar {}

    onDragEnded: {
        if (list.pulled >= list.pullThreshold)
            list.startRefresh();
    }

    Rectangle {
        id: spinnerDisc

        objectName: "refreshSpinner"
        // A child of the list itself, not of its content, so it stays put while rows move.
        parent: list
        z: 10
        width: 40
        height: 40
        radius: ThemeProvider.palette.cardRadius
        anchors.horizontalCenter: parent.horizontalCenter
        y: list.refreshing ? 16 : Math.min(list.pulled, list.pullThreshold) * 0.8 - height
        visible: list.refreshing || list.pulled > 0
        color: list.theme.surfaceContainerHigh
        border.width: 1
        border.color: list.theme.outline

        ProgressRing {
            anchors.centerIn: parent
            width: 24
            height: 24
            strokeWidth: 2.5
            value: list.refreshing ? -1 : Math.min(1, list.pulled / list.pullThreshold)
        }
    }
}
