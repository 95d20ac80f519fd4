// SPDX-License-Identifier: MIT
#include "items/text_field_accessible.h"

#include <QQuickItem>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

namespace brevenor {

namespace {

// TextInput.Normal: the only echo mode that shows what was typed.
constexpr int normalEcho = 0;

// A stretch of text, its end excluded.
struct Span
{
    int start = 0;
    int end = 0;
};

// The pieces a boundary cuts `text` into, in order, covering it; none for an empty text. A
// single-line field has one line, which is also its only paragraph.
QList<Span> pieces(const QString &text, QAccessible::TextBoundaryType boundaryType)
{
    const int size = int(text.size());
    QList<Span> found;
    if (size == 0)
        return found;
    switch (boundaryType) {
    case QAccessible::CharBoundary:
        for (int i = 0; i < size; ++i)
            found.append({i, i + 1});
        return found;
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary: {
        QTextBoundaryFinder finder(boundaryType == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                             : QTextBoundaryFinder::Sentence,
                                   text);
        // Each step moves forward or ends, so the walk ends after at most one step a character.
        int start = 0;
        for (int next = finder.toNextBoundary(); next > start && next <= size; next = finder.toNextBoundary()) {
            found.append({start, next});
            start = next;
        }
        if (start < size)
            found.append({start, size});
        return found;
    }
    default:
        found.append({0, size});
        return found;
    }
}

// The index of the piece holding `offset`. At the end there is no character, so the index is one
// past the last; a word, sentence or line there is the last one, the one the caret follows.
std::optional<qsizetype> pieceAt(const QList<Span> &list, int offset, QAccessible::TextBoundaryType boundaryType)
{
    if (list.isEmpty())
        return std::nullopt;
    if (offset >= list.last().end)
        return boundaryType == QAccessible::CharBoundary ? list.size() : list.size() - 1;
    const auto holding = std::find_if(list.cbegin(), list.cend(),
                                      [offset](const Span &span) { return offset >= span.start && offset < span.end; });
    return holding - list.cbegin();
}

// `offset` as Qt passes it (-1 for the end), kept inside the text.
int clampedOffset(int offset, int size)
{
    return offset < 0 ? size : std::min(offset, size);
}

// The piece at `index`, or nothing at `offset` when there is no such piece.
QString answer(const QString &text, const QList<Span> &list, std::optional<qsizetype> index, int offset,
               int *startOffset, int *endOffset)
{
    if (!index || *index < 0 || *index >= list.size()) {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }
    const Span span = list.at(*index);
    *startOffset = span.start;
    *endOffset = span.end;
    return text.mid(span.start, span.end - span.start);
}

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

QString TextFieldAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    // One run over all of it, with no attributes of its own: the field has one font and colour.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

QString TextFieldAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                              int *endOffset) const
{
    return pieceNear(offset, boundaryType, -1, startOffset, endOffset);
}

QString TextFieldAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                          int *endOffset) const
{
    return pieceNear(offset, boundaryType, 0, startOffset, endOffset);
}

QString TextFieldAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                             int *endOffset) const
{
    return pieceNear(offset, boundaryType, 1, startOffset, endOffset);
}

QString TextFieldAccessible::pieceNear(int offset, QAccessible::TextBoundaryType boundaryType, int step,
                                       int *startOffset, int *endOffset) const
{
    const QString text = shownText();
    const QList<Span> list = pieces(text, boundaryType);
    const int at = clampedOffset(offset, int(text.size()));
    std::optional<qsizetype> index = pieceAt(list, at, boundaryType);
    if (index)
        *index += step;
    return answer(text, list, index, at, startOffset, endOffset);
}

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
