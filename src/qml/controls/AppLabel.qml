// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls.Basic
import Brevenor

// The kit's text, on which every other text of the kit is built. It shows plain text: a value
// from the backend, the account server, the settings or the keyring is shown as it reads, never
// as markup (Qt's default would draw anything that looks like rich text, and fetch the images it
// names). A view that composed markup from its own strings asks for it with `textFormat`. Its
// colour is the theme's text colour unless a view says otherwise: the style's own is black, which
// is lost on the dark themes.
Label {
    textFormat: Text.PlainText
    color: ThemeProvider.palette.text
}
