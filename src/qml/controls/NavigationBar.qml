// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brevenor

// The bottom bar of the main screens. Every destination shows its icon and label; the selected
// one sits on a brand-tinted pill. `destinations` is a model with the roles of the destination
// table: "name", "label", "iconName" and "keys", the destination's keyboard shortcut as the platform
// writes it (its tooltip and screen readers name it). Choosing one emits `activated` with its
// position.
Rectangle {
    id: bar

    readonly property ThemePalette theme: ThemeProvider.palette
    required property var destinations
    property int currentIndex: 0

    signal activated(int index)

    // Gives the keyboard to a destination's page tab, marked as keyboard focus.
    function focusDestination(index: int): void {
        (tabs.itemAt(index) as Item)?.forceActiveFocus(Qt.TabFocusReason);
    }

    // Taller only when large text needs it.
    implicitHeight: Math.max(80, destinationRow.implicitHeight)
    color: bar.theme.surface

    Accessible.role: Accessible.PageTabList
    Accessible.name: qsTr("Main navigation")

    RowLayout {
        id: destinationRow

        anchors.fill: parent
        spacing: 0

        Repeater {
            id: tabs

            model: bar.destinations

            // Tab buttons, so that a screen reader meets each destination as a page tab: Qt 6.4
            // keeps the role a control's own type gives and drops one set in QML.
            delegate: TabButton {
                id: destination

                required property int index
                required property string name
                required property string label
                required property string iconName
                required property string keys
                readonly property bool selected: destination.index === bar.currentIndex

                objectName: "navigation_" + destination.name
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                checkable: false

                Accessible.name: destination.label
                Accessible.selected: destination.selected
                Accessible.description: destination.keys
                Keys.onReturnPressed: destination.clicked()
                Keys.onEnterPressed: destination.clicked()
                onClicked: bar.activated(destination.index)

                background: Item {}

                AppToolTip {
                    text: KeyboardShortcuts.named(destination.label, destination.keys)
                }

                contentItem: Column {
                    topPadding: 12
                    spacing: 4

                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 64
                        height: 32
                        radius: bar.theme.radiusLarge
                        color: destination.selected ? bar.theme.navIndicator
                               : destination.hovered ? Qt.alpha(bar.theme.onSurface, 0.08) : "transparent"

                        // The font has no outlined glyphs, so a selected destination shows the
                        // same glyph as an unselected one; the pill and the colours mark it.
                        Icon {
                            anchors.centerIn: parent
                            name: destination.iconName
                            color: destination.selected ? bar.theme.onSecondaryContainer : bar.theme.onSurfaceVariant
                        }

                        FocusRing {
                            visible: destination.visualFocus
                            controlRadius: bar.theme.radiusLarge
                        }
                    }

                    AppLabel {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(implicitWidth, parent.width - 4)
                        text: destination.label
                        elide: Text.ElideRight
                        Accessible.ignored: true
                        font.pixelSize: ThemeProvider.typeScale.caption
                        font.weight: destination.selected ? bar.theme.navLabelWeightSelected : bar.theme.navLabelWeightUnselected
                        color: destination.selected ? bar.theme.brand : bar.theme.muted
                    }
                }
            }
        }
    }
}
