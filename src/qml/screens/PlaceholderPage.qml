// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brevenor

// A destination whose screen has not been built yet: its title bar and a short note.
Rectangle {
    id: page

    required property string title
    property string note: qsTr("This screen is on its way.")
    default property alias extra: column.data

    color: ThemeProvider.palette.background

    TitleBar {
        id: bar

        anchors.left: parent.left
        anchors.right: parent.right
        title: page.title
    }

    ColumnLayout {
        id: column

        anchors.centerIn: parent
        anchors.verticalCenterOffset: bar.height / 2
        width: Math.min(380, page.width - 48)
        spacing: 8

        Label {
            Layout.fillWidth: true
            text: page.note
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: ThemeProvider.palette.mutedGrey
        }
    }
}
