// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// The newest lines of the activity log, in the order of the model (the holder's puts the newest
// first), or a note that there are none yet.
Card {
    id: card

    // A list model with a `line` role; only its first `shownLines` rows show.
    required property QtObject lines
    required property int shownLines

    groupName: qsTr("Activity")

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        AppLabel {
            Layout.fillWidth: true
            text: qsTr("Activity")
            color: card.theme.text
            font.pixelSize: ThemeProvider.typeScale.bodyLarge
            font.weight: Font.DemiBold
            // The group's name already says it.
            Accessible.ignored: true
        }
        AppLabel {
            objectName: "activityEmpty"
            Layout.fillWidth: true
            visible: lineViews.count === 0
            text: qsTr("No activity yet.")
            color: card.theme.mutedGrey
        }
        Repeater {
            id: lineViews

            model: card.lines

            AppLabel {
                required property string line
                required property int index

                objectName: "activityLine"
                Layout.fillWidth: true
                visible: index < card.shownLines
                text: line
                color: card.theme.mutedGrey
                font.pixelSize: ThemeProvider.typeScale.small
                wrapMode: Text.Wrap
            }
        }
    }
}
