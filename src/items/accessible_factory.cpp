// SPDX-License-Identifier: MIT
#include "items/accessible_factory.h"

#include "items/accessible_quick_item.h"
#include "items/bounded_text_interface.h"
#include "items/inert_area.h"
#include "items/text_field_accessible.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace brevenor {

namespace {

// Hidden, and with no children, while a modal dialog covers it.
class InertAreaAccessible : public AccessibleQuickItem
{
public:
    using AccessibleQuickItem::AccessibleQuickItem;

    QAccessible::State state() const override
    {
        QAccessible::State state = AccessibleQuickItem::state();
        state.invisible = state.invisible || area()->inert();
        return state;
    }

protected:
    QList<QQuickItem *> children() const override
    {
        return area()->inert() ? QList<QQuickItem *>() : AccessibleQuickItem::children();
    }

private:
    InertArea *area() const { return static_cast<InertArea *>(item()); }
};

// A text item: plain text, or a heading where it says it is one. Qt rewrites the role in a
// text item's Accessible object to plain text once a screen reader is on, so a title marks
// itself with a `heading` property of its own (TitleLabel).
class TextAccessible : public AccessibleQuickItem
{
public:
    using AccessibleQuickItem::AccessibleQuickItem;

    QAccessible::Role role() const override
    {
        if (item()->property("heading").toBool())
            return QAccessible::Heading;
        const QAccessible::Role declared = AccessibleQuickItem::role();
        return declared == QAccessible::NoRole ? QAccessible::StaticText : declared;
    }
};

// The item a popup shows. A dialog is described by its text: a popup has no Accessible object of
// its own in Qt 6.4 ("Accessible must be attached to an Item"), so its `text` is read here. A
// dialog that lays out its body itself, with no text, gives the same words as `description`.
class PopupAccessible : public AccessibleQuickItem
{
public:
    using AccessibleQuickItem::AccessibleQuickItem;

    QString text(QAccessible::Text type) const override
    {
        const QString text = AccessibleQuickItem::text(type);
        const QObject *popup = item()->parent();
        if (type != QAccessible::Description || !text.isEmpty() || !popup || role() != QAccessible::Dialog)
            return text;
        const QString description = popup->property("description").toString();
        return description.isEmpty() ? popup->property("text").toString() : description;
    }
};

// The stack of pages. Qt makes it a layered pane, which a screen reader names as a place of its
// own whenever the focus comes in from outside it (at start, after each dialog); as a plain
// pane without a name it is a frame the reader passes through. It is never focused itself,
// whatever focus scope it is.
class PageStackAccessible : public AccessibleQuickItem
{
public:
    using AccessibleQuickItem::AccessibleQuickItem;

    QAccessible::Role role() const override { return QAccessible::Pane; }
};

// An item that is not a control: a caption with its figure, a card, a badge, a progress ring.
// Qt's own interface makes every static text focusable, though none is a Tab stop, and gives it
// a text interface over the item's `text`, which such an item does not have: a screen reader
// then reads it as empty, whatever its name says. Here it is focusable only as a Tab stop, and
// its text is its name. Qt may build the interface before the role is set, so the role is asked
// on each call.
class PlainItemAccessible : public AccessibleQuickItem, public BoundedTextInterface, public QAccessibleValueInterface
{
public:
    using AccessibleQuickItem::AccessibleQuickItem;

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && role() == QAccessible::StaticText)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::ValueInterface && role() == QAccessible::ProgressBar)
            return static_cast<QAccessibleValueInterface *>(this);
        return AccessibleQuickItem::interface_cast(type);
    }

    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QString text(int startOffset, int endOffset) const override
    {
        return name().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(name().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    using AccessibleQuickItem::text;

    // A progress item holds a fraction from 0 to 1 in `value`.
    QVariant currentValue() const override { return item()->property("value"); }
    void setCurrentValue(const QVariant &) override { }
    QVariant maximumValue() const override { return 1.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    QString name() const { return AccessibleQuickItem::text(QAccessible::Name); }
};

// Asked for each class of an object's hierarchy, the most derived first, before Qt's factory
// answers for QQuickItem; null leaves the object to Qt. Qt may ask while the object is still
// being built, so the choice rests on the object's class alone.
QAccessibleInterface *interfaceFor(const QString &, QObject *object)
{
    auto *const item = qobject_cast<QQuickItem *>(object);
    if (!item)
        return nullptr;
    if (auto *const area = qobject_cast<InertArea *>(item))
        return new InertAreaAccessible(area);
    if (item->inherits("QQuickTextInput"))
        return new TextFieldAccessible(item);
    if (item->inherits("QQuickText"))
        return new TextAccessible(item);
    if (item->inherits("QQuickPopupItem"))
        return new PopupAccessible(item);
    if (item->inherits("QQuickStackView"))
        return new PageStackAccessible(item);
    if (!item->inherits("QQuickControl"))
        return new PlainItemAccessible(item);
    return nullptr;
}

// Whether a focus report names a place the user is not: an item other than the one that has the
// focus, or a pane. When the item that takes the focus has no Accessible object (a screen, or a
// gate on its way to its first control), Qt Quick reports the focus on its nearest ancestor that
// has one, the stack of pages; and the stack holds the focus itself for a moment at start and
// when a dialog closes. A screen reader would name the pane as if the user had landed on it.
bool isStrayFocus(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::Focus)
        return false;
    const auto *const item = qobject_cast<const QQuickItem *>(event->object());
    if (!item || !item->window())
        return false;
    if (item->window()->activeFocusItem() != item)
        return true;
    const QAccessibleInterface *const element = event->accessibleInterface();
    const QAccessible::Role role = element ? element->role() : QAccessible::NoRole;
    return role == QAccessible::NoRole || role == QAccessible::LayeredPane || role == QAccessible::Pane
        || role == QAccessible::Client;
}

// Everything but a stray focus report reaches the platform as Qt would send it; the control the
// focus moves on to reports itself.
void forwardUnlessStrayFocus(QAccessibleEvent *event)
{
    if (isStrayFocus(event))
        return;
    if (QPlatformAccessibility *const platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
        platform->notifyAccessibilityUpdate(event);
}

} // namespace

void installAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        QAccessible::installUpdateHandler(forwardUnlessStrayFocus);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace brevenor
