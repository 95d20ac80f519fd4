// SPDX-License-Identifier: MIT
import QtQuick

// A title, which screen readers meet as a heading. Qt 6.4 turns the role a text item declares
// back into plain text as soon as a screen reader is on, so the module's accessible interface
// for text items reads `heading` instead.
AppLabel {
    readonly property bool heading: true
}
