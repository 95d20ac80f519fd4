// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick

// Keeps the control that has the keyboard in view in `flickable`: when the focus moves to an
// item of its content that lies outside the view, the view scrolls just far enough to show it,
// with `above` and `below` pixels to spare. Tab then never lands on something off screen. The
// first control of the content takes the view back to its top, so that the heading and text
// above it show too.
QtObject {
    id: follower

    required property Flickable flickable
    property real above: 8
    property real below: 8
    readonly property Item watchedItem: follower.flickable.Window.activeFocusItem

    // After the view has scrolled to show the focused item.
    signal revealed()

    function within(item: Item, ancestor: Item): bool {
        for (let inside = item; inside; inside = inside.parent) {
            if (inside === ancestor)
                return true;
        }
        return false;
    }

    // Whether no control of the content that comes before `item` in the tab order lies above
    // it. The parts of one control (the segments of a picker) share its line.
    function leadsContent(item: Item): bool {
        const content = follower.flickable.contentItem;
        const y = item.mapToItem(content, 0, 0).y;
        for (let before = item.nextItemInFocusChain(false); before && before !== item
             && follower.within(before, content); before = before.nextItemInFocusChain(false)) {
            if (before.visible && before.mapToItem(content, 0, 0).y < y)
                return false;
        }
        return true;
    }

    function revealFocus(item: Item): void {
        const view = follower.flickable;
        if (!follower.within(item, view.contentItem))
            return;
        const itemTop = item.mapToItem(view.contentItem, 0, 0).y;
        const top = follower.leadsContent(item) ? view.originY : itemTop - follower.above;
        const bottom = itemTop + item.height + follower.below;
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
