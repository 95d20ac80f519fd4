// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

#include <functional>

class QQuickItem;

// Searches of what a window shows. They walk the visual tree, which also holds what a Repeater or
// a list view made and what popups show (none of which are QObject children of the window's
// items), and skip whatever is hidden together with everything inside it.
namespace brevenor::test {

using ItemMatch = std::function<bool(const QQuickItem *)>;

// The shown items under `root`, `root` included, that `matches`, in the order of the visual tree.
QList<QQuickItem *> shownItems(QQuickItem *root, const ItemMatch &matches);
// The first of them, or null.
QQuickItem *firstShown(QQuickItem *root, const ItemMatch &matches);

// Matches an item by its objectName.
ItemMatch named(const QString &name);

} // namespace brevenor::test
