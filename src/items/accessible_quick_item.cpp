// SPDX-License-Identifier: MIT
#include "items/accessible_quick_item.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace brevenor {

// Builds the accessibility tree from Qt Quick items and the Accessible objects that QML attached
// to them. Going down, accessibleChildItems gathers the nearest descendants that stand in the
// tree; going up, parent() skips the same items, so both directions agree. Role, texts and part of
// the state come from the attached object, the rest from the item and its window. Nothing is
// cached: each query reads the live items again.
QObject *accessibleAttached(const QObject *object)
{
    const auto children = object ? object->children() : QObjectList();
    for (QObject *child : children) {
        // Matched by class name among the direct children, where Qt parents the attached object.
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    }
    return nullptr;
}

namespace {

// Whether assistive technology meets `item` itself, rather than only its children.
bool standsInTree(const QQuickItem *item)
{
    const QObject *attached = accessibleAttached(item);
    return attached && !attached->property("ignored").toBool();
}

} // namespace

QList<QQuickItem *> accessibleChildItems(const QQuickItem *item)
{
    QList<QQuickItem *> found;
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        // A skipped item's descendants land at its own position, so sibling order holds: with A, a
        // plain B holding C and D, then E, the result is A, C, D, E.
        if (standsInTree(child))
            found << child;
        else
            found << accessibleChildItems(child);
    }
    return found;
}

AccessibleQuickItem::AccessibleQuickItem(QQuickItem *item) : QAccessibleObject(item)
{ }

QQuickItem *AccessibleQuickItem::item() const
{
    return static_cast<QQuickItem *>(object());
}

QWindow *AccessibleQuickItem::window() const
{
    return item()->window();
}

QAccessibleInterface *AccessibleQuickItem::parent() const
{
    // The window's content item is not in the tree: the window stands for it. An ancestor
    // without an Accessible object is skipped, as Qt skips it on the way down.
    const QQuickWindow *const window = item()->window();
    // The content item is tested before standsInTree, so the climb ends at the window whatever
    // that item declares. An item with no window and no accessible ancestor gets null.
    for (QQuickItem *ancestor = item()->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (window && ancestor == window->contentItem())
            return QAccessible::queryAccessibleInterface(item()->window());
        if (standsInTree(ancestor))
            return QAccessible::queryAccessibleInterface(ancestor);
    }
    return nullptr;
}

QAccessibleInterface *AccessibleQuickItem::child(int index) const
{
    const QList<QQuickItem *> items = children();
    // child(), childCount() and indexOfChild() all go through the virtual children(), so a
    // subclass that overrides it changes the three together and indexes keep matching. An index
    // out of range gives null.
    return index >= 0 && index < items.size() ? QAccessible::queryAccessibleInterface(items.at(index)) : nullptr;
}

int AccessibleQuickItem::childCount() const
{
    return int(children().size());
}

int AccessibleQuickItem::indexOfChild(const QAccessibleInterface *child) const
{
    // An interface whose object is not a QQuickItem casts to null, which is not in the list, so
    // the answer is -1.
    return child ? int(children().indexOf(qobject_cast<QQuickItem *>(child->object()))) : -1;
}

QString AccessibleQuickItem::text(QAccessible::Text type) const
{
    const QObject *attached = accessibleAttached(item());
    if (!attached)
        return {};
    switch (type) {
    case QAccessible::Name:
        return attached->property("name").toString();
    case QAccessible::Description:
        return attached->property("description").toString();
    default:
        return {};
    }
}

QAccessible::Role AccessibleQuickItem::role() const
{
    const QObject *attached = accessibleAttached(item());
    // Without an attached object the role is NoRole, which subclasses can test for to supply a
    // role of their own.
    return attached ? QAccessible::Role(attached->property("role").toInt()) : QAccessible::NoRole;
}

QAccessible::State AccessibleQuickItem::state() const
{
    QAccessible::State state;
    const QQuickItem *const quickItem = item();
    const QQuickWindow *const window = quickItem->window();
    // isVisible() already takes hidden ancestors into account, but opacity() is the item's own
    // value, so a fully transparent ancestor does not count here.
    state.invisible = !window || !window->isVisible() || !quickItem->isVisible() || qFuzzyIsNull(quickItem->opacity());
    state.disabled = !quickItem->isEnabled();
    state.focusable = quickItem->activeFocusOnTab();
    // Only the item that takes the keys: a scope around it has the active focus as well, and a
    // screen reader told that a pane is focused names the pane besides the control.
    state.focused = window && window->activeFocusItem() == quickItem;
    // These flags stay false when nothing is attached, and a property the attached object lacks
    // also reads as false.
    if (const QObject *attached = accessibleAttached(quickItem)) {
        state.selected = attached->property("selected").toBool();
        state.checkable = attached->property("checkable").toBool();
        state.checked = attached->property("checked").toBool();
    }
    return state;
}

QRect AccessibleQuickItem::rect() const
{
    const QQuickItem *const quickItem = item();
    if (!quickItem->window() || !quickItem->isVisible())
        return {};
    // The item's origin goes to scene coordinates first, then to the screen. The size is the
    // item's own width and height cut to whole pixels, so scaling is not applied to it.
    const QPoint topLeft = quickItem->window()->mapToGlobal(quickItem->mapToScene(QPointF(0, 0)).toPoint());
    return {topLeft, QSize(int(quickItem->width()), int(quickItem->height()))};
}

QList<QQuickItem *> AccessibleQuickItem::children() const
{
    return accessibleChildItems(item());
}

} // namespace brevenor
