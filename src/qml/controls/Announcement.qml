// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// Tells a screen reader of news: a notification element that appears for a moment with the news
// as its name. Screen readers speak an element with the notification role when it appears, but
// not a change of the name of anything that lacks the focus, so an element whose text changes in
// place is never heard. Nothing of it shows on screen; the view that owns it shows the news its
// own way.
//
// Bind `text` to what is to be told: each change from one text to another is said once, a
// binding that settles on the same text says nothing, and the first text (what the view shows
// as it fills in) is not news. `say()` tells a message every time, the same one again included.
Item {
    id: announcement

    property string text
    // How long the element stays in the tree after it appeared, for a screen reader's review.
    property int showFor: 4000

    function say(message: string): void {
        if (message.length === 0)
            return;
        // Hidden first: a screen reader hears an appearance, and the element may still be on
        // show from the last news.
        announcement.visible = false;
        memory.spoken = Format.spoken(message);
        announcement.visible = true;
        hideTimer.restart();
    }

    objectName: "announcement"
    width: 1
    height: 1
    visible: false

    Accessible.role: Accessible.Notification
    Accessible.name: memory.spoken

    onTextChanged: {
        if (announcement.text.length === 0)
            return;
        if (!memory.started) {
            memory.started = true;
            memory.last = announcement.text;
        } else if (announcement.text !== memory.last) {
            memory.last = announcement.text;
            announcement.say(announcement.text);
        }
    }
    Component.onCompleted: {
        memory.started = announcement.text.length > 0;
        memory.last = announcement.text;
    }

    QtObject {
        id: memory

        // What `text` was when last seen, which it must differ from to be news.
        property string last
        property bool started: false
        // What was last said: the element's name, kept apart from `text`.
        property string spoken
    }

    Timer {
        id: hideTimer

        interval: announcement.showFor
        onTriggered: announcement.visible = false
    }
}
