// SPDX-License-Identifier: MIT
#include "items/inert_area.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickWindow>

namespace brevenor {

namespace {

bool modalPopupOpen(const QQuickWindow *window)
{
    if (!window)
        return false;
    // Popups live on the window's overlay; each one's item is a child of the popup object.
    const auto layers = window->contentItem()->childItems();
    for (const QQuickItem *layer : layers) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        const auto popupItems = layer->childItems();
        for (const QQuickItem *popupItem : popupItems) {
            const QObject *popup = popupItem->parent();
            if (popupItem->inherits("QQuickPopupItem") && popupItem->isVisible() && popup
                && popup->property("modal").toBool())
                return true;
        }
    }
    return false;
}

} // namespace

InertArea::InertArea(QQuickItem *parent) : QQuickItem(parent)
{ }

bool InertArea::inert() const
{
    return modalPopupOpen(window());
}

void InertArea::componentComplete()
{
    QQuickItem::componentComplete();
    // A pane in the accessible tree, so that the window lists it and its children go through it.
    if (QQmlContext *const context = qmlContext(this))
        QQmlProperty(this, QStringLiteral("Accessible.role"), context).write(int(QAccessible::Pane));
    follow(window());
}

void InertArea::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        follow(value.window);
}

// A modal popup takes the keyboard when it opens and hands it back when it closes, so a change
// of focus item is when the area may have turned inert or live again.
void InertArea::follow(QQuickWindow *window)
{
    disconnect(m_focusWatch);
    if (window)
        m_focusWatch = connect(window, &QQuickWindow::activeFocusItemChanged, this, &InertArea::recheck);
    recheck();
}

void InertArea::recheck()
{
    const bool now = inert();
    if (now == m_inert)
        return;
    m_inert = now;
    QAccessible::State changed;
    changed.invisible = true;
    QAccessibleStateChangeEvent stateEvent(this, changed);
    QAccessible::updateAccessibility(&stateEvent);
    QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
}

} // namespace brevenor
