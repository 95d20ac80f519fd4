// SPDX-License-Identifier: MIT
import QtQuick

// The baselines of the idle-cost measurement: a window of the client's size with one line of
// text and, when `spinning`, one turning ring, the least an animated view can cost.
Window {
    id: window

    property bool spinning: false

    width: 1100
    height: 760
    visible: true
    title: "Minimal"
    color: "#171610"

    Text {
        anchors.centerIn: parent
        text: "Brevenor"
        color: "#f2eee4"
        font.pixelSize: 22
    }

    Rectangle {
        visible: window.spinning
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height / 2 - 120
        width: 84
        height: 84
        radius: 42
        color: "transparent"
        border.width: 3
        border.color: "#e0ad4c"

        Rectangle {
            width: 12
            height: 12
            radius: 6
            color: "#e0ad4c"
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1700
            loops: Animation.Infinite
            running: window.spinning
        }
    }
}
