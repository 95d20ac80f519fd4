// SPDX-License-Identifier: MIT
#include "items/tab_order.h"

#include <QQuickItem>

namespace brevenor {

// Restacks the row among its parent's children, trying `next` first and `previous` only when
// `next` fails the sibling test; with neither usable, the order stays as it is.
void TabOrder::placeBetween(QQuickItem *row, QQuickItem *previous, QQuickItem *next)
{
    if (!row)
        return;
    const auto sibling = [row](const QQuickItem *other) {
        return other && other != row && other->parentItem() == row->parentItem();
    };
    if (sibling(next))
        row->stackBefore(next);
    else if (sibling(previous))
        row->stackAfter(previous);
}

} // namespace brevenor
