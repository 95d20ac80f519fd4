// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace brevenor {

// Tab moves through sibling items in the order in which they stand among their parent's children,
// and a list view adds its rows there in the order it makes them, which is the order they come
// into sight. This puts a row back between its neighbours in the list.
class TabOrder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TabOrder(QObject *parent = nullptr) : QObject(parent) { }

    // Moves `row` just before `next`, or else just after `previous`; either may be null, and a
    // neighbour that is not a sibling of `row` is passed over.
    Q_INVOKABLE static void placeBetween(QQuickItem *row, QQuickItem *previous, QQuickItem *next);
};

} // namespace brevenor
