pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// The candlestick chart of the instrument.
PlaceholderPage {
    objectName: "chartScreen"
    title: qsTr("Chart")
}
