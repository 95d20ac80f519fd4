pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// Open positions and pending orders, each with its close or cancel action.
PlaceholderPage {
    objectName: "positionsScreen"
    title: qsTr("Positions")
}
