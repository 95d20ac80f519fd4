// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brevenor

// Every control of the kit on one page, in the current theme, for the screenshots.
ApplicationWindow {
    id: window

    // The modal dialog covers the middle of the page, so it has a picture of its own.
    property bool withDialog: false

    width: 760
    height: 900
    visible: true
    color: ThemeProvider.palette.background
    font.family: "Roboto"
    font.pixelSize: 14

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: "Controls"
            backButton: true

            IconButton {
                iconName: "refresh"
                label: "Refresh"
                iconColor: ThemeProvider.palette.text
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 16
            spacing: 16

            ColumnLayout {
                Layout.preferredWidth: 1
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 16

                Card {
                    Layout.fillWidth: true

                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 12

                        Label {
                            text: "Card title"
                            font.pixelSize: 16
                            font.weight: Font.Bold
                            color: ThemeProvider.palette.text
                        }
                        Label {
                            Layout.fillWidth: true
                            text: "Body text on a card, wrapping when it gets long enough to need it."
                            wrapMode: Text.Wrap
                            color: ThemeProvider.palette.onSurfaceVariant
                        }
                        AppSwitch {
                            Layout.fillWidth: true
                            text: "Auto-trade"
                            checked: true
                        }
                        AppSwitch {
                            Layout.fillWidth: true
                            text: "Off switch"
                        }
                    }
                }

                FilledButton {
                    Layout.fillWidth: true
                    text: "Filled"
                }
                FilledButton {
                    Layout.fillWidth: true
                    text: "Busy"
                    busy: true
                }
                FilledButton {
                    Layout.fillWidth: true
                    text: "Disabled"
                    enabled: false
                }
                RowLayout {
                    spacing: 8

                    OutlinedButton {
                        text: "Outlined"
                    }
                    TextButton {
                        text: "Text button"
                    }
                    IconButton {
                        iconName: "close"
                        label: "Close"
                    }
                }
                SegmentedPicker {
                    Layout.fillWidth: true
                    currentIndex: 2
                    options: [
                        { label: "Light", icon: "light_mode" },
                        { label: "Dark", icon: "dark_mode" },
                        { label: "Golden", icon: "wb_sunny" }
                    ]
                }
                RowLayout {
                    spacing: 24

                    ProgressRing {}
                    ProgressRing {
                        value: 0.65
                        trackColor: Qt.alpha(ThemeProvider.palette.brand, 0.15)
                    }
                }
                FormErrorBox {
                    Layout.fillWidth: true
                    text: "Could not reach account server at http://127.0.0.1:9/: Connection refused"
                }
            }

            ColumnLayout {
                Layout.preferredWidth: 1
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 16

                AppTextField {
                    Layout.fillWidth: true
                    label: "Empty field"
                    leadingIcon: "mail"
                }
                AppTextField {
                    Layout.fillWidth: true
                    label: "Lot size"
                    text: "0.01"
                }
                AppTextField {
                    Layout.fillWidth: true
                    label: "Focused with a hint"
                    hint: "http://127.0.0.1:8000"
                    focus: true
                }
                RefreshableList {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: 12
                    refreshing: true
                    delegate: Label {
                        required property int index

                        width: ListView.view.width
                        padding: 12
                        text: "Row " + (index + 1)
                        color: ThemeProvider.palette.text
                    }
                }
            }
        }

        NavigationBar {
            Layout.fillWidth: true
            currentIndex: 0
            destinations: Destinations
        }
    }

    NoticeArea {}

    ModalDialog {
        id: dialog

        title: "Log out?"
        text: "You can log back in any time with your email and password."
        cancelText: "Cancel"
        confirmText: "Log out"
    }

    // Opened once the window is up, as a screen would open them.
    Timer {
        interval: 100
        running: true
        onTriggered: {
            Notices.show("Settings saved");
            if (window.withDialog)
                dialog.open();
        }
    }
}
