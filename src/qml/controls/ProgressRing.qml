// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Brevenor

// A circular progress indicator. With a value in 0..1 it shows that share of the ring; without
// one (a negative value) a fixed arc turns for as long as the ring can be seen. Turning the whole
// ring instead of redrawing the arc keeps each frame to a transform.
Item {
    id: root

    property real value: -1
    property real strokeWidth: 4
    property color color: ThemeProvider.palette.brand
    property color trackColor: "transparent"
    readonly property bool indeterminate: root.value < 0

    implicitWidth: 36
    implicitHeight: 36

    Accessible.role: Accessible.ProgressBar
    Accessible.name: root.indeterminate ? qsTr("Loading") : qsTr("%1 percent").arg(Math.round(root.value * 100))

    Shape {
        id: ring

        readonly property real radius: (Math.min(root.width, root.height) - root.strokeWidth) / 2

        anchors.fill: parent
        antialiasing: true

        ShapePath {
            strokeColor: root.trackColor
            strokeWidth: root.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap

            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: 0
                sweepAngle: 360
            }
        }

        ShapePath {
            strokeColor: root.color
            strokeWidth: root.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap

            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: -90
                sweepAngle: root.indeterminate ? 110 : 360 * Math.min(1, root.value)
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1200
            loops: Animation.Infinite
            running: root.indeterminate && root.visible
        }
    }
}
