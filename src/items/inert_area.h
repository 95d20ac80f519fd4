// SPDX-License-Identifier: MIT
#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace brevenor {

// The part of the window that a modal dialog covers. While a modal popup is open it is inert
// for assistive technology: it reports itself hidden and without children, so a screen reader
// reads only the dialog, as a sighted user sees only the dialog above the dim. Nothing changes
// on screen.
class InertArea : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit InertArea(QQuickItem *parent = nullptr);

    // Whether a modal popup is open in this item's window.
    bool inert() const;

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void follow(QQuickWindow *window);
    // Tells assistive technology when the area turns inert or live again.
    void recheck();

    // As last told.
    bool m_inert = false;
    QMetaObject::Connection m_focusWatch;
};

} // namespace brevenor
