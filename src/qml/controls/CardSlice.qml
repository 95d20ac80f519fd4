// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// One band of a card's surface, for a card whose rows a list view makes only as they come into
// sight: the top band has the card's rounded top, the bottom band its rounded bottom, and the
// bands between only its sides. Laid edge to edge, they draw the card that Card would.
Item {
    id: slice

    enum Edge {
        Top,
        Middle,
        Bottom
    }

    readonly property ThemePalette theme: ThemeProvider.palette
    property int edge: CardSlice.Middle
    // Out of date, as Card's `muted`: the border takes the caution colour.
    property bool muted: false
    readonly property color borderColor: slice.muted ? slice.theme.amber : slice.theme.outline
    readonly property bool isMiddle: slice.edge === CardSlice.Middle

    // The rounded ends are a whole card's outline cut to the band.
    clip: !slice.isMiddle

    Rectangle {
        readonly property real overhang: slice.isMiddle ? 0 : slice.theme.cardRadius + slice.theme.cardBorderWidth

        y: slice.edge === CardSlice.Bottom ? -overhang : 0
        width: slice.width
        height: slice.height + overhang
        radius: slice.isMiddle ? 0 : slice.theme.cardRadius
        color: slice.theme.surface
        border.width: slice.isMiddle ? 0 : slice.theme.cardBorderWidth
        border.color: slice.borderColor
    }

    Rectangle {
        visible: slice.isMiddle
        width: slice.theme.cardBorderWidth
        height: slice.height
        color: slice.borderColor
    }

    Rectangle {
        visible: slice.isMiddle
        x: slice.width - width
        width: slice.theme.cardBorderWidth
        height: slice.height
        color: slice.borderColor
    }
}
