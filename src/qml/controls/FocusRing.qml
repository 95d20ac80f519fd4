// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// The ring that shows which control the keyboard is on. Placed inside a control's background,
// it sits just outside the control's shape, so it reads on every background.
Rectangle {
    id: ring

    property real controlRadius: 0

    anchors.fill: ring.parent
    anchors.margins: -3
    radius: ring.controlRadius + 3
    color: "transparent"
    border.width: 2
    border.color: ThemeProvider.palette.brand
    Accessible.ignored: true
}
