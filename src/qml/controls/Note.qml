// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brevenor

// Small grey explanatory text, the full width of a column layout.
Label {
    Layout.fillWidth: true
    Layout.bottomMargin: 8
    wrapMode: Text.Wrap
    font.pixelSize: 12
    color: ThemeProvider.palette.mutedGrey
}
