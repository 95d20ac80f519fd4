// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// A section heading in a column layout: bold golden brown in every theme.
TitleLabel {
    Layout.fillWidth: true
    Layout.topMargin: 16
    Layout.bottomMargin: 12
    font.pixelSize: 14
    font.weight: Font.Bold
    color: "#9b6819"
    wrapMode: Text.Wrap
}
