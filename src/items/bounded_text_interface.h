// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleTextInterface>

namespace brevenor {

// The parts of a text interface that Qt's defaults get wrong for a screen reader, answered from
// text(0, characterCount()) alone, for every item that hands its text to one.
//
// The text by offset is answered here, not by Qt: Qt's word and sentence search never ends when
// asked at the end of a text that ends in a word, and a screen reader asks just there when the
// caret is at the end. The attribute run spans the whole text, since a screen reader builds the
// line from the runs and drops what no run covers.
class BoundedTextInterface : public QAccessibleTextInterface
{
public:
    QString attributes(int offset, int *startOffset, int *endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;

private:
    // The piece of the text the boundary cuts at `offset`, or `step` pieces on from it.
    QString pieceNear(int offset, QAccessible::TextBoundaryType boundaryType, int step, int *startOffset,
                      int *endOffset) const;
};

} // namespace brevenor
