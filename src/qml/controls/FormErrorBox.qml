// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// Why a form's last attempt failed, in red on a faint red box.
Rectangle {
    id: box

    property string text
    // Whether each failure is also told to a screen reader as it comes up, as other news is: a
    // screen reader does not speak an alert that appears away from the focus. A box that is
    // already up when its screen is made says nothing; the screen is what is news then.
    property bool spoken: false

    implicitHeight: message.implicitHeight + 24
    radius: ThemeProvider.palette.radiusSmall
    color: Qt.alpha(ThemeProvider.palette.red, 0.12)

    Accessible.role: Accessible.AlertMessage
    Accessible.name: box.text

    onTextChanged: {
        if (box.spoken)
            tellLater.restart();
    }
    onVisibleChanged: {
        // An announcement still up from the last failure would appear again with the box, as
        // old news.
        if (!box.visible)
            told.visible = false;
        if (box.spoken)
            tellLater.restart();
    }

    // Once the text and the box's showing have both settled: they change together.
    Timer {
        id: tellLater

        interval: 0
        onTriggered: {
            if (box.visible && box.text.length > 0)
                told.say(box.text);
        }
    }

    Announcement {
        id: told

        objectName: "errorAnnouncement"
    }

    AppLabel {
        id: message

        objectName: "errorText"
        anchors.fill: parent
        anchors.margins: 12
        text: box.text
        wrapMode: Text.Wrap
        font.pixelSize: ThemeProvider.typeScale.label
        color: ThemeProvider.palette.red
    }
}
