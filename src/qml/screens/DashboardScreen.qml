pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brevenor

// Home: the account, the signal and the activity of the trading backend.
PlaceholderPage {
    objectName: "dashboardScreen"
    title: qsTr("Dashboard")

    // Looking the trading holder up here is what creates it, together with the root navigation.
    Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: TradingProvider.statusMessage ?? ""
        color: ThemeProvider.palette.text
    }
}
