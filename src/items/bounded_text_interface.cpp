// SPDX-License-Identifier: MIT
#include "items/bounded_text_interface.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

namespace brevenor {
namespace {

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

QString BoundedTextInterface::attributes(int, int *startOffset, int *endOffset) const
{
    // One run over all of it, with no attributes of its own: the item has one font and colour.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

QString BoundedTextInterface::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                               int *endOffset) const
{
    return pieceNear(offset, boundaryType, -1, startOffset, endOffset);
}

QString BoundedTextInterface::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                           int *endOffset) const
{
    return pieceNear(offset, boundaryType, 0, startOffset, endOffset);
}

QString BoundedTextInterface::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                              int *endOffset) const
{
    return pieceNear(offset, boundaryType, 1, startOffset, endOffset);
}

QString BoundedTextInterface::pieceNear(int offset, QAccessible::TextBoundaryType boundaryType, int step,
                                        int *startOffset, int *endOffset) const
{
    const QString whole = text(0, characterCount());
    const QList<Span> list = pieces(whole, boundaryType);
    const int at = clampedOffset(offset, int(whole.size()));
    std::optional<qsizetype> index = pieceAt(list, at, boundaryType);
    if (index)
        *index += step;
    return answer(whole, list, index, at, startOffset, endOffset);
}

} // namespace brevenor
