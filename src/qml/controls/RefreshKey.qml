// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// F5 anywhere in the window, wherever the keyboard is, for the screen that is shown: each screen
// says what it refreshes and enables its key only while it is the one shown, so that exactly
// one of them takes the key.
Shortcut {
    sequence: KeyboardShortcuts.refresh.sequence
    context: Qt.WindowShortcut
}
