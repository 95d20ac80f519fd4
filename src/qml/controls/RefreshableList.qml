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

    // The list is no Tab stop of its own, which would announce nothing: Tab goes to the controls
    // in it, and the list scrolls to show the one that has the keyboard.
    readonly property FocusInView focusKeeper: FocusInView {
        flickable: list
    }

    boundsBehavior: Flickable.DragOverBounds
    clip: true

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
        radius: 20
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
