// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// The main screens behind a bottom navigation bar. All five are built at once and stay alive,
// so a screen keeps its scroll position, typed text and loaded data while another one is shown;
// the hidden ones are neither painted nor reachable.
Rectangle {
    id: root

    property int _index: 0

    objectName: "rootScreen"
    color: ThemeProvider.palette.background

    // Notices float above the navigation bar rather than over it.
    Binding {
        target: Notices
        property: "bottomInset"
        value: navigation.height
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        StackLayout {
            objectName: "destinations"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: root._index

            DashboardScreen {}
            ChartScreen {}
            PositionsScreen {}
            HistoryScreen {}
            SettingsScreen {}
        }

        NavigationBar {
            id: navigation

            objectName: "navigationBar"
            Layout.fillWidth: true
            currentIndex: root._index
            // The font has no outlined glyphs, so an unselected destination shows the same
            // glyph as a selected one; the pill and the colours mark the selection.
            destinations: [
                { label: qsTr("Home"), icon: "dashboard", selectedIcon: "dashboard" },
                { label: qsTr("Chart"), icon: "show_chart", selectedIcon: "show_chart" },
                { label: qsTr("Positions"), icon: "pending_actions", selectedIcon: "pending_actions" },
                { label: qsTr("History"), icon: "history", selectedIcon: "history" },
                { label: qsTr("Settings"), icon: "settings", selectedIcon: "settings" }
            ]
            onActivated: (index) => root._index = index
        }
    }
}
