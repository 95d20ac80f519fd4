// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// Small grey explanatory text, the full width of a column layout.
AppLabel {
    Layout.fillWidth: true
    Layout.bottomMargin: 8
    wrapMode: Text.Wrap
    font.pixelSize: ThemeProvider.typeScale.small
    color: ThemeProvider.palette.mutedGrey
}
