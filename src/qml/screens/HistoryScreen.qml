pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// The trades of the last seven days.
PlaceholderPage {
    objectName: "historyScreen"
    title: qsTr("History")
}
