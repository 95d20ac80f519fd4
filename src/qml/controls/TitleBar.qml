// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// The bar at the top of a screen: an optional back arrow, the title, and the screen's own
// actions at the end. It sits flat on the screen's background.
Rectangle {
    id: bar

    readonly property ThemePalette theme: ThemeProvider.palette
    property string title
    property bool backButton: false
    default property alias actions: actionRow.data

    signal backClicked()

    implicitHeight: 64
    color: bar.theme.background

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.backButton ? 8 : 16
        anchors.rightMargin: 8
        spacing: 8

        IconButton {
            objectName: "backButton"
            visible: bar.backButton
            iconName: "arrow_back"
            label: qsTr("Back")
            iconColor: bar.theme.text
            onClicked: bar.backClicked()
        }

        TitleLabel {
            Layout.fillWidth: true
            text: bar.title
            color: bar.theme.text
            font.pixelSize: ThemeProvider.typeScale.title
            font.weight: bar.theme.titleWeight
            elide: Text.ElideRight
        }

        RowLayout {
            id: actionRow

            spacing: 4
        }
    }
}
