// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// A list's title in a column layout, and when the list last loaded once that is a while ago.
RowLayout {
    id: heading

    required property string text
    required property string updatedText

    Layout.fillWidth: true
    Layout.topMargin: 8
    spacing: 8

    TitleLabel {
        Layout.fillWidth: true
        text: heading.text
        color: ThemeProvider.palette.text
        font.pixelSize: ThemeProvider.typeScale.bodyLarge
        font.weight: Font.DemiBold
        Accessible.name: heading.text
    }

    AppLabel {
        objectName: "updatedMark"
        visible: heading.updatedText !== ""
        text: heading.updatedText
        color: ThemeProvider.palette.mutedGrey
        font.pixelSize: ThemeProvider.typeScale.small
    }
}
