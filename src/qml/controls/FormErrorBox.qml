// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// Why a form's last attempt failed, in red on a faint red box.
Rectangle {
    id: box

    property string text

    implicitHeight: message.implicitHeight + 24
    radius: ThemeProvider.palette.radiusSmall
    color: Qt.alpha(ThemeProvider.palette.red, 0.12)

    Accessible.role: Accessible.AlertMessage
    Accessible.name: box.text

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
