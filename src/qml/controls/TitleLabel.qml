// SPDX-License-Identifier: MIT
import QtQuick
import Brevenor

// A title, which screen readers meet as a heading. Qt 6.4 turns the role a text item declares
// back into plain text as soon as a screen reader is on, so the module's accessible interface
// for text items reads `heading` instead.
AppLabel {
    id: title

    readonly property bool heading: true

    Accessible.name: Format.spoken(title.text)
}
