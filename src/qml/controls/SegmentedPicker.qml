// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Brevenor

// A row of joined segments of which exactly one is selected, like a choice of theme. The
// selected segment is filled, without a check mark. `options` lists {label, icon}; choosing a
// segment emits `activated` with its position, and the owner moves `currentIndex`.
// The keyboard treats it as a radio group: Tab enters on the selected segment only, so the ring
// never sits on a choice that is not the one in force, and the arrow keys move the choice
// itself, each step emitting `activated` as a click would. Space or Enter on the selected
// segment changes nothing.
Item {
    id: picker

    readonly property ThemePalette theme: ThemeProvider.palette
    required property var options
    property int currentIndex: 0

    signal activated(int index)

    // The neighbour in that direction, round the ends, as the owner's choice.
    function step(by: int): void {
        const count = picker.options.length;
        if (count > 0)
            picker.activated(((picker.currentIndex + by) % count + count) % count);
    }

    // The keyboard follows the choice it moved, shown as keyboard focus as it was before.
    onCurrentIndexChanged: {
        const focused = picker.Window.activeFocusItem as T.AbstractButton;
        const next = segments.itemAt(picker.currentIndex) as T.AbstractButton;
        if (!focused || !next || focused === next || focused.parent !== row)
            return;
        next.forceActiveFocus(focused.focusReason);
    }

    implicitWidth: row.implicitWidth
    // Taller only when large text needs it.
    implicitHeight: Math.max(40, row.implicitHeight)

    Accessible.role: Accessible.PageTabList

    Rectangle {
        id: frame

        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: picker.theme.schemeOutline
        z: 1
    }

    RowLayout {
        id: row

        anchors.fill: parent
        spacing: 0

        Repeater {
            id: segments

            model: picker.options

            // Tab buttons, so that a screen reader meets each choice as a page tab: Qt 6.4 keeps
            // the role a control's own type gives and drops one set in QML.
            delegate: TabButton {
                id: segment

                required property var modelData
                required property int index
                readonly property bool selected: segment.index === picker.currentIndex
                readonly property bool first: segment.index === 0
                readonly property bool last: segment.index === picker.options.length - 1

                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                implicitWidth: segment.implicitContentWidth + 24
                // One stop for Tab, on the choice in force (or the first while none is).
                focusPolicy: segment.selected || (segment.first && picker.currentIndex < 0) ? Qt.StrongFocus : Qt.ClickFocus
                hoverEnabled: true
                checkable: false

                Accessible.name: segment.modelData.label
                Accessible.selected: segment.selected
                Keys.onReturnPressed: segment.clicked()
                Keys.onEnterPressed: segment.clicked()
                Keys.onLeftPressed: picker.step(-1)
                Keys.onUpPressed: picker.step(-1)
                Keys.onRightPressed: picker.step(1)
                Keys.onDownPressed: picker.step(1)
                onClicked: {
                    if (!segment.selected)
                        picker.activated(segment.index);
                }

                background: Item {
                    // Rounded only on the row's outer ends: a rounded fill plus a square one
                    // over its inner half.
                    Rectangle {
                        anchors.fill: parent
                        radius: segment.first || segment.last ? frame.radius : 0
                        color: segment.selected ? picker.theme.secondaryContainer
                               : segment.hovered ? Qt.alpha(picker.theme.onSurface, 0.08) : "transparent"
                    }
                    Rectangle {
                        visible: segment.first !== segment.last && (segment.first || segment.last)
                        x: segment.first ? parent.width / 2 : 0
                        width: parent.width / 2
                        height: parent.height
                        color: segment.selected ? picker.theme.secondaryContainer
                               : segment.hovered ? Qt.alpha(picker.theme.onSurface, 0.08) : "transparent"
                    }
                    Rectangle {
                        visible: !segment.first
                        width: 1
                        height: parent.height
                        color: picker.theme.schemeOutline
                    }
                    FocusRing {
                        visible: segment.visualFocus
                        controlRadius: segment.first || segment.last ? frame.radius : 0
                    }
                }

                contentItem: RowLayout {
                    spacing: 8

                    Item {
                        Layout.fillWidth: true
                    }
                    Icon {
                        visible: (segment.modelData.icon ?? "").length > 0
                        name: segment.modelData.icon ?? ""
                        size: 18
                        color: segment.selected ? picker.theme.onSecondaryContainer : picker.theme.onSurface
                    }
                    AppLabel {
                        text: segment.modelData.label
                        Accessible.ignored: true
                        font.pixelSize: ThemeProvider.typeScale.body
                        font.weight: Font.Medium
                        color: segment.selected ? picker.theme.onSecondaryContainer : picker.theme.onSurface
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
