// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// Shows each notice posted through `Notices` for four seconds, floating above the content near
// the bottom of the window. A new notice replaces the one on show and starts its own four seconds.
// Where the bottom place would cover `Notices.keepClear`, the notice floats just above that part
// instead, or just below it when there is no room above.
Item {
    id: area

    readonly property ThemePalette theme: ThemeProvider.palette
    readonly property int showFor: 4000
    readonly property int gap: 16
    property string text
    // The notice's top where it sits by default, and where it sits to keep the part clear.
    readonly property real bottomPlace: area.height - area.gap - Notices.bottomInset - notice.height
    readonly property real noticeY: {
        const clear = Notices.keepClear;
        if (!area.covers(area.bottomPlace, clear))
            return area.bottomPlace;
        const above = clear.y - area.gap / 2 - notice.height;
        if (above >= area.gap)
            return above;
        const below = clear.y + clear.height + area.gap / 2;
        return below + notice.height <= area.height - Notices.bottomInset ? below : area.bottomPlace;
    }

    // Whether the notice, with its top at `top`, would cover `clear`.
    function covers(top: real, clear: rect): bool {
        const left = (area.width - notice.width) / 2;
        return clear.width > 0 && clear.height > 0 && top < clear.y + clear.height && top + notice.height > clear.y
               && left < clear.x + clear.width && left + notice.width > clear.x;
    }

    anchors.fill: parent
    z: 100

    Connections {
        target: Notices

        function onPosted(text: string): void {
            area.text = text;
            notice.shown = true;
            hideTimer.restart();
            announcement.say(text);
        }
    }

    Timer {
        id: hideTimer

        interval: area.showFor
        onTriggered: notice.shown = false
    }

    // Each notice is told, the same one again included.
    Announcement {
        id: announcement

        objectName: "noticeAnnouncement"
        showFor: area.showFor
    }

    Rectangle {
        id: notice

        property bool shown: false

        objectName: "notice"
        anchors.horizontalCenter: parent.horizontalCenter
        y: area.noticeY
        width: Math.min(560, parent.width - 32)
        height: message.implicitHeight + 28
        radius: area.theme.noticeRadius
        color: area.theme.inverseSurface
        visible: opacity > 0
        opacity: notice.shown ? 1 : 0

        Accessible.role: Accessible.StaticText
        Accessible.name: area.text

        Behavior on opacity {
            NumberAnimation { duration: 150 }
        }

        AppLabel {
            id: message

            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            text: area.text
            wrapMode: Text.Wrap
            color: area.theme.inverseOnSurface
        }
    }
}
