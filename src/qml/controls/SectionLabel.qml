// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// A section heading in a column layout: bold golden brown, toned to be read on each theme.
TitleLabel {
    Layout.fillWidth: true
    Layout.topMargin: 16
    Layout.bottomMargin: 12
    font.pixelSize: ThemeProvider.typeScale.body
    font.weight: Font.Bold
    color: ThemeProvider.palette.sectionText
    wrapMode: Text.Wrap
}
