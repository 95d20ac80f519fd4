// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// A thin rule across a column layout, with room above and below.
Rectangle {
    Layout.fillWidth: true
    Layout.topMargin: 16
    Layout.bottomMargin: 16
    implicitHeight: 1
    color: ThemeProvider.palette.outline
}
