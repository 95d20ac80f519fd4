// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Brevenor

// A round button that shows only an icon. Its `label` is what a screen reader says and what
// the tooltip shows, since the icon alone may not tell a user what the button does. A button
// with a keyboard shortcut names it (`keys`, as the platform writes it) in both.
AbstractButton {
    id: control

    readonly property ThemePalette theme: ThemeProvider.palette
    required property string iconName
    required property string label
    property color iconColor: control.theme.onSurfaceVariant
    property string keys

    implicitWidth: 40
    implicitHeight: 40
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: control.label
    Accessible.description: control.keys
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Icon {
        name: control.iconName
        color: control.enabled ? control.iconColor : Qt.alpha(control.theme.onSurface, 0.38)
    }

    background: Rectangle {
        radius: control.width / 2
        color: control.enabled && (control.down || control.hovered)
               ? Qt.alpha(control.iconColor, control.down ? 0.12 : 0.08) : "transparent"

        FocusRing {
            visible: control.visualFocus
            controlRadius: control.width / 2
        }
    }

    AppToolTip {
        text: KeyboardShortcuts.named(control.label, control.keys)
    }
}
