// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick

// Keeps the control that has the keyboard in view in `flickable`: when the focus moves to an
// item of its content that lies outside the view, the view scrolls just far enough to show it,
// with `above` and `below` pixels to spare. Tab then never lands on something off screen.
QtObject {
    id: follower

    required property Flickable flickable
    property real above: 8
    property real below: 8
    readonly property Item watchedItem: follower.flickable.Window.activeFocusItem

    // After the view has scrolled to show the focused item.
    signal revealed()

    function revealFocus(item: Item): void {
        const view = follower.flickable;
        let inside = item;
        while (inside && inside !== view.contentItem)
            inside = inside.parent;
        if (!inside)
            return;
        const top = item.mapToItem(view.contentItem, 0, 0).y - follower.above;
        const bottom = top + follower.above + item.height + follower.below;
        const lowest = Math.max(view.originY, view.originY + view.contentHeight - view.height);
        if (top < view.contentY)
            view.contentY = Math.max(view.originY, top);
        else if (bottom > view.contentY + view.height)
            view.contentY = Math.min(lowest, bottom - view.height);
        else
            return;
        follower.revealed();
    }

    onWatchedItemChanged: {
        if (follower.flickable.visible && follower.watchedItem)
            follower.revealFocus(follower.watchedItem);
    }
}
