// SPDX-License-Identifier: MIT
#pragma once

#include "items/accessible_quick_item.h"

namespace brevenor {

// A one-line text field. Qt's own interface hands a password field's text to anyone who asks,
// in the clear; this one gives a mask character for each character while the field hides its
// text on screen, so a screen reader says no more than the screen shows. Whether a field hides
// its text is asked each time, never fixed when the interface is made: Qt asks for the
// interface while the field is still being built, before its echo mode is set. Where Qt
// withholds or overwrites what the QML declared (a password field's name, any field's
// description), the field's own `label` and `help` stand in.
//
// The text by offset is answered here, not by Qt: Qt's word and sentence search never ends when
// asked at the end of a text that ends in a word, and a screen reader asks just there when the
// caret is at the end. The attribute run spans the whole text, since a screen reader builds the
// line from the runs and drops what no run covers.
class TextFieldAccessible : public AccessibleQuickItem,
                            public QAccessibleTextInterface,
                            public QAccessibleActionInterface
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
    QString attributes(int offset, int *startOffset, int *endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    bool hidesText() const;
    // The field's text as a screen reader may have it: masked while the screen masks it.
    QString shownText() const;
    // The piece of the shown text the boundary cuts at `offset`, or `step` pieces on from it.
    QString pieceNear(int offset, QAccessible::TextBoundaryType boundaryType, int step, int *startOffset,
                      int *endOffset) const;
};

} // namespace brevenor
