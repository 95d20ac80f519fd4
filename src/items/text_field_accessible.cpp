// SPDX-License-Identifier: MIT
#include "items/text_field_accessible.h"

#include <QQuickItem>

namespace brevenor {

namespace {

// TextInput.Normal: the only echo mode that shows what was typed.
constexpr int normalEcho = 0;

} // namespace

bool TextFieldAccessible::hidesText() const
{
    return item()->property("echoMode").toInt() != normalEcho;
}

QString TextFieldAccessible::shownText() const
{
    const QString text = item()->property("text").toString();
    if (!hidesText())
        return text;
    const QString mask = item()->property("passwordCharacter").toString();
    return QString(text.size(), mask.isEmpty() ? QChar(0x2022) : mask.at(0));
}

QAccessible::Role TextFieldAccessible::role() const
{
    return QAccessible::EditableText;
}

QAccessible::State TextFieldAccessible::state() const
{
    QAccessible::State state = AccessibleQuickItem::state();
    state.editable = !item()->property("readOnly").toBool();
    state.passwordEdit = hidesText();
    state.focusable = true;
    state.readOnly = !state.editable;
    return state;
}

QString TextFieldAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return shownText();
    // Qt sets a text field's description to its placeholder once a screen reader is on, over
    // what the QML declared; the field's own help text is what describes it.
    const QString help = item()->property("help").toString();
    if (type == QAccessible::Description && !help.isEmpty())
        return help;
    const QString text = AccessibleQuickItem::text(type);
    // Qt's Accessible object withholds a password field's name as well as its text once it
    // knows the field hides what is typed; the label the field shows stands in for it.
    if (type == QAccessible::Name && text.isEmpty())
        return item()->property("label").toString();
    return text;
}

void *TextFieldAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return AccessibleQuickItem::interface_cast(type);
}

void TextFieldAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    const bool first = selectionIndex == 0 && selectionCount() == 1;
    *startOffset = first ? item()->property("selectionStart").toInt() : 0;
    *endOffset = first ? item()->property("selectionEnd").toInt() : 0;
}

int TextFieldAccessible::selectionCount() const
{
    return item()->property("selectionStart").toInt() != item()->property("selectionEnd").toInt() ? 1 : 0;
}

void TextFieldAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void TextFieldAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        QMetaObject::invokeMethod(item(), "deselect");
}

void TextFieldAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        QMetaObject::invokeMethod(item(), "select", Q_ARG(int, startOffset), Q_ARG(int, endOffset));
}

int TextFieldAccessible::cursorPosition() const
{
    return item()->property("cursorPosition").toInt();
}

void TextFieldAccessible::setCursorPosition(int position)
{
    item()->setProperty("cursorPosition", position);
}

QString TextFieldAccessible::text(int startOffset, int endOffset) const
{
    return shownText().mid(startOffset, endOffset - startOffset);
}

int TextFieldAccessible::characterCount() const
{
    return int(shownText().size());
}

QRect TextFieldAccessible::characterRect(int) const
{
    return {};
}

int TextFieldAccessible::offsetAtPoint(const QPoint &) const
{
    return -1;
}

void TextFieldAccessible::scrollToSubstring(int, int)
{ }

QStringList TextFieldAccessible::actionNames() const
{
    return {setFocusAction()};
}

void TextFieldAccessible::doAction(const QString &actionName)
{
    if (actionName == setFocusAction())
        item()->forceActiveFocus(Qt::OtherFocusReason);
}

QStringList TextFieldAccessible::keyBindingsForAction(const QString &) const
{
    return {};
}

} // namespace brevenor
