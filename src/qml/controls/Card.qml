// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Brevenor

// A surface for one group of content: rounded, bordered, flat. Screens space cards themselves,
// so a card has no outer margin.
Frame {
    id: control

    readonly property ThemePalette theme: ThemeProvider.palette
    // While the card's figures have not loaded for a while: "Last updated HH:MM:SS", shown in its
    // top corner, with the card's border in the caution colour. Empty while they are current.
    property string updatedText: ""
    // Marked as out of date without a mark of its own, for cards listed under a heading that
    // carries it. Only the border says so: dimmed figures would fall below a readable contrast,
    // and a dimmed button would look disabled while it still works.
    property bool muted: control.updatedText !== ""

    // What a screen reader calls the card: it meets the card as a named group of what it holds.
    property string groupName: ""

    padding: 16
    // The mark gets a line of its own above the content, clear of whatever the content puts in
    // its top corner (the account's DEMO badge).
    topPadding: control.updatedText !== "" ? control.padding + updatedMark.implicitHeight + 8 : control.padding

    // The group is the content item, not the card: Qt 6.4 reads a frame as an unnamed frame,
    // whatever role the QML gives it, so the card itself stays out of the way.
    Accessible.ignored: true
    contentItem: Item {
        Accessible.role: Accessible.Grouping
        Accessible.name: control.groupName
    }

    // The padding reads the mark's height, so this assignment cannot be deferred.
    // qmllint disable deferred-property-id
    background: Rectangle {
        color: control.theme.surface
        radius: control.theme.cardRadius
        border.width: control.theme.cardBorderWidth
        border.color: control.muted ? control.theme.amber : control.theme.outline

        // Inside the card's padding, as the content is.
        AppLabel {
            id: updatedMark

            objectName: "updatedMark"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: control.padding
            anchors.rightMargin: control.rightPadding
            visible: control.updatedText !== ""
            text: control.updatedText
            color: control.theme.mutedGrey
            font.pixelSize: ThemeProvider.typeScale.caption
        }
    }
}
