// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Brevenor

// The application frame: the window, its theme and the start gate (screens/StartGate.qml) as the
// home view. Screens that open over the gate (the registration) go on `pages`; notices float
// above everything.
ApplicationWindow {
    id: window

    readonly property ThemePalette theme: ThemeProvider.palette

    // The design's size where the screen has room for it; on a small or scaled screen (2x on
    // 1366x768 leaves 683x384) the room that is there, less the window manager's frame. Taken
    // once: afterwards the size is the user's.
    width: Math.min(1100, Screen.desktopAvailableWidth - 16)
    height: Math.min(760, Screen.desktopAvailableHeight - 40)
    // Small enough that the navigation bar and a scrolling screen fit in the scaled case.
    minimumWidth: Math.min(360, Screen.desktopAvailableWidth)
    minimumHeight: Math.min(320, Screen.desktopAvailableHeight)
    visible: true
    title: "Brevenor"
    color: window.theme.background
    font.family: "Roboto"
    font.pixelSize: ThemeProvider.typeScale.body

    Component.onCompleted: {
        window.width = window.width;
        window.height = window.height;
    }

    // Everything but the dialogs and the notices: what a modal dialog covers.
    InertArea {
        objectName: "inertArea"
        anchors.fill: parent

        StackView {
            id: pages

            objectName: "pages"
            anchors.fill: parent
            focus: true
            initialItem: StartGate {
                onCreateAccountRequested: pages.push(registerPage.createObject(pages))
            }

            // Slides driven from the user-interface thread. The style's render-thread animators can
            // finish on screen without the stack hearing of it when the page change meets a sign-in
            // (the disclaimer opening, the gate changing its view): the stack then stays busy and
            // the finished page keeps taking every click over the main screens.
            pushEnter: Transition {
                NumberAnimation { property: "x"; from: pages.width; to: 0; duration: 250; easing.type: Easing.OutCubic }
            }
            pushExit: Transition {
                NumberAnimation { property: "x"; from: 0; to: -pages.width; duration: 250; easing.type: Easing.OutCubic }
            }
            popEnter: Transition {
                NumberAnimation { property: "x"; from: -pages.width; to: 0; duration: 250; easing.type: Easing.OutCubic }
            }
            popExit: Transition {
                NumberAnimation { property: "x"; from: 0; to: pages.width; duration: 250; easing.type: Easing.OutCubic }
            }
        }
    }

    Component {
        id: registerPage

        RegisterScreen {
            id: registerScreen

            onCloseRequested: pages.pop()
            // The stack did not make the screen, so it does not discard it either.
            StackView.onRemoved: registerScreen.destroy()
        }
    }

    NoticeArea {}

    // The program's own text size, on every screen, as a browser's zoom. A failed store is said;
    // the new size shows either way.
    function stepTextSize(direction: int) {
        ThemeProvider.qmlStepTextSize(direction).then(outcome => {
            if (!outcome.ok)
                Notices.show(outcome.error);
        });
    }

    Shortcut {
        // Ctrl+= too: on most keyboards the plus needs Shift.
        sequences: [KeyboardShortcuts.largerText.sequence, "Ctrl+="]
        onActivated: window.stepTextSize(1)
    }
    Shortcut {
        sequence: KeyboardShortcuts.smallerText.sequence
        onActivated: window.stepTextSize(-1)
    }
    Shortcut {
        sequence: KeyboardShortcuts.defaultText.sequence
        onActivated: window.stepTextSize(0)
    }
}
