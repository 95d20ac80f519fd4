// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Brevenor

// An on/off switch: a brand thumb on a tinted track when on, a smaller muted thumb on an outline
// track when off. Its text, if any, sits before the track.
// A switch that is `held` never moves by itself: a click or Space emits `requested` with the
// state asked for, and the switch follows `checked` as its owner sets it. One that moved and was
// put back would report on, off and on again to a screen reader within one press.
Switch {
    id: control

    readonly property ThemePalette theme: ThemeProvider.palette
    property bool held: false

    signal requested(bool on)

    focusPolicy: Qt.StrongFocus
    spacing: 12
    padding: 4
    font.pixelSize: ThemeProvider.typeScale.body

    Accessible.name: control.text

    // Before the switch's own handling, which would move it.
    Keys.onPressed: (event) => {
        if (control.held && event.key === Qt.Key_Space && !event.isAutoRepeat)
            event.accepted = true;
    }
    Keys.onReleased: (event) => {
        if (control.held && event.key === Qt.Key_Space && !event.isAutoRepeat) {
            event.accepted = true;
            control.requested(!control.checked);
        }
    }

    // Over the whole switch, and taking its clicks, while it is held.
    MouseArea {
        anchors.fill: parent
        enabled: control.held && control.enabled
        onClicked: {
            control.forceActiveFocus(Qt.MouseFocusReason);
            control.requested(!control.checked);
        }
    }

    indicator: Rectangle {
        implicitWidth: 52
        implicitHeight: 32
        x: control.text.length > 0 ? control.width - width - control.rightPadding : control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? control.theme.switchTrackOn : control.theme.outline
        opacity: control.enabled ? 1 : 0.38

        Rectangle {
            readonly property real diameter: control.checked || control.down ? 24 : 16

            width: diameter
            height: diameter
            radius: diameter / 2
            x: control.checked ? parent.width - 4 - diameter : 4 + (24 - diameter) / 2
            anchors.verticalCenter: parent.verticalCenter
            color: control.checked ? control.theme.brand : control.theme.muted

            Behavior on x {
                NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
            }
        }

        FocusRing {
            visible: control.visualFocus
            // Round like the track it rings.
            controlRadius: parent.height / 2
        }
    }

    contentItem: AppLabel {
        leftPadding: 0
        // The track is drawn over the label's end, so the label reserves its room; without a
        // text the switch would otherwise lay out as narrow as its padding.
        rightPadding: control.indicator.width + (control.text.length > 0 ? control.spacing : 0)
        text: control.text
        font: control.font
        color: control.theme.text
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        // The switch's name already says it; without a text it would be an empty element.
        Accessible.ignored: true
    }
}
