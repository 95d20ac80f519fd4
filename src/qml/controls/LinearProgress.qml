// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// A thin progress bar. With a value in 0..1 it fills that share; without one (a negative value)
// a short bar sweeps across for as long as it can be seen.
Item {
    id: root

    property real value: -1
    property color color: ThemeProvider.palette.brand
    property color trackColor: Qt.alpha(ThemeProvider.palette.brand, 0.15)
    readonly property bool indeterminate: root.value < 0

    implicitWidth: 200
    implicitHeight: 4
    clip: true

    Accessible.role: Accessible.ProgressBar
    Accessible.name: root.indeterminate ? qsTr("Loading") : qsTr("%1 percent").arg(Math.round(root.value * 100))

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.trackColor
    }

    Rectangle {
        id: bar

        height: parent.height
        radius: height / 2
        color: root.color
        width: root.indeterminate ? root.width * 0.35 : root.width * Math.max(0, Math.min(1, root.value))

        XAnimator on x {
            from: -bar.width
            to: root.width
            duration: 1400
            loops: Animation.Infinite
            running: root.indeterminate && root.visible
        }
    }
}
