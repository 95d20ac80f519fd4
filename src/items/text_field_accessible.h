// SPDX-License-Identifier: MIT
#pragma once

#include "items/accessible_quick_item.h"
#include "items/bounded_text_interface.h"

namespace brevenor {

// A one-line text field. Qt's own interface hands a password field's text to anyone who asks,
// in the clear; this one gives a mask character for each character while the field hides its
// text on screen, so a screen reader says no more than the screen shows. Whether a field hides
// its text is asked each time, never fixed when the interface is made: Qt asks for the
// interface while the field is still being built, before its echo mode is set. Where Qt
// withholds or overwrites what the QML declared (a password field's name, any field's
// description), the field's own `label` and `help` stand in.
class TextFieldAccessible : public AccessibleQuickItem, public BoundedTextInterface, public QAccessibleActionInterface
{
public:
    using AccessibleQuickItem::AccessibleQuickItem;

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    bool hidesText() const;
    // The field's text as a screen reader may have it: masked while the screen masks it.
    QString shownText() const;
};

} // namespace brevenor
