// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// Shows each notice posted through `Notices` for four seconds, floating above the content near
// the bottom of the window. A new notice replaces the one on show and starts its own four seconds.
Item {
    id: area

    readonly property ThemePalette theme: ThemeProvider.palette
    readonly property int showFor: 4000
    property string text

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
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16 + Notices.bottomInset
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
