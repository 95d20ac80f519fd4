import QtQuick

// The baseline of the idle-cost measurement: a window of the client's size with one line of
// text and nothing that moves.
Window {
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
}
