// SPDX-License-Identifier: MIT
pragma Singleton
pragma ComponentBehavior: Bound
import QtQml

// The one place where screens post a transient notice ("Settings saved"). The notice area of
// the window shows each one at the bottom for a few seconds. `bottomInset` keeps notices clear
// of a bar at the bottom of the window, such as the navigation bar. `keepClear` is the part of
// the window, in window coordinates, that a notice must not cover while it is shown: the trade
// buttons, which the user may want again right after an order. Empty when nothing needs it.
QtObject {
    property real bottomInset: 0
    property rect keepClear: Qt.rect(0, 0, 0, 0)

    signal posted(string text)

    function show(text: string): void {
        posted(text);
    }
}
