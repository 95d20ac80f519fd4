// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls.Basic

// A scroll bar, for the mouse. Screen readers leave it out: they read the content itself, and
// the bar is no Tab stop.
ScrollBar {
    Accessible.ignored: true
}
