// SPDX-License-Identifier: MIT
#include "support/visual_tree.h"

#include <QQuickItem>

namespace brevenor::test {
namespace {

// Stops at the first match when `first` is set.
bool collect(QQuickItem *item, const ItemMatch &matches, bool first, QList<QQuickItem *> &found)
{
    // A hidden item returns before its children are visited, so everything inside it is left out.
    // False means "keep looking", which lets the caller go on with the siblings.
    if (!item || !item->isVisible())
        return false;
    if (matches(item)) {
        found << item;
        if (first)
            return true;
    }
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        if (collect(child, matches, first, found))
            return true;
    }
    return false;
}

} // namespace

QList<QQuickItem *> shownItems(QQuickItem *root, const ItemMatch &matches)
{
    QList<QQuickItem *> found;
    collect(root, matches, false, found);
    return found;
}

QQuickItem *firstShown(QQuickItem *root, const ItemMatch &matches)
{
    QList<QQuickItem *> found;
    collect(root, matches, true, found);
    // value(0) gives a null pointer when the list is empty, where an indexed access would not
    // allow that case.
    return found.value(0);
}

ItemMatch named(const QString &name)
{
    // The name is captured by copy, so the matcher stays valid after the caller's string is gone.
    return [name](const QQuickItem *item) { return item->objectName() == name; };
}

} // namespace brevenor::test
