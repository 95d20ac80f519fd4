// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>
#include <QAccessibleObject>
#include <QList>
#include <QPointer>

class QQuickItem;

namespace brevenor {

// The `Accessible` object that QML attached to `object`, or null when it has none. Its
// properties (role, name, description, ignored) are what the QML declared.
QObject *accessibleAttached(const QObject *object);

// The children of `item` as assistive technology sees them: an item without an Accessible
// object, or one marked ignored, is skipped and its own children take its place.
QList<QQuickItem *> accessibleChildItems(const QQuickItem *item);

// What a screen reader is told of one Qt Quick item, built from the item and its Accessible
// object. Qt's own interface stands for most items; this one serves where Qt's drops what the
// QML declared, and as the base of the interfaces that must say less than Qt's would.
class AccessibleQuickItem : public QAccessibleObject
{
public:
    explicit AccessibleQuickItem(QQuickItem *item);

    QQuickItem *item() const;

    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QString text(QAccessible::Text type) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QRect rect() const override;

protected:
    virtual QList<QQuickItem *> children() const;
};

} // namespace brevenor
