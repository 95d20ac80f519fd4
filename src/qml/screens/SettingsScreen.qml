pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// The theme, the connection and trading settings, and the signed-in account.
PlaceholderPage {
    objectName: "settingsScreen"
    title: qsTr("Settings")
}
