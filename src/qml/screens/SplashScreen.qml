// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// Shown while the sign-in status is not known yet. The badge turns only while the splash can be
// seen; nothing of it keeps running once the gate has moved on.
Rectangle {
    id: splash

    readonly property ThemePalette theme: ThemeProvider.palette

    objectName: "splash"
    color: splash.theme.background

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 0

        Item {
            id: badge

            objectName: "splashBadge"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 84
            implicitHeight: 84

            // The ring turns, once every 1.7 s on top of its own spin; the arrow inside stays
            // upright, as a rising arrow turned half a turn would read as falling.
            ProgressRing {
                objectName: "splashRing"
                anchors.fill: parent
                strokeWidth: 3
                color: splash.theme.brand
                trackColor: Qt.alpha(splash.theme.brand, 0.15)

                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 1700
                    loops: Animation.Infinite
                    running: badge.visible
                }
            }

            Icon {
                objectName: "splashArrow"
                anchors.centerIn: parent
                name: "trending_up"
                size: 30
                color: splash.theme.brand
            }
        }

        AppLabel {
            Layout.topMargin: 18
            Layout.alignment: Qt.AlignHCenter
            text: "Brevenor"
            font.pixelSize: ThemeProvider.typeScale.headline
            font.weight: 800
            color: splash.theme.text
        }

        AppLabel {
            Layout.topMargin: 6
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Getting your dashboard ready")
            color: splash.theme.onSurfaceVariant
        }

        StartupRetry {
            Layout.topMargin: 24
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: splash.width - 48
            visible: AuthProvider.startupUnreachableUrl !== ""
        }
    }
}
