// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brevenor

// The colour theme, which applies the moment it is chosen; the stored settings, applied
// together by Save, but for a switch that applies the moment it is flipped; and the signed-in
// account with its sign-out. The settings' fields come from SettingsForm, which also works out
// and applies what a save stores: after a save the fields show what was stored, and after a
// save that stored nothing they keep the text as typed, with the reason below Save.
FocusScope {
    id: screen

    readonly property ThemePalette theme: ThemeProvider.palette
    // For a sign-in whose token the keyring could not keep: the account area says so for as long
    // as it lasts.
    readonly property string sessionOnlyText: qsTr("Signed in for this session only: the system keyring is not available (%1). You will need to sign in again next time.")
                                              .arg(AuthProvider.sessionOnlyReason)

    function save(): void {
        form.qmlSave().then(outcome => {
            // A sign-out meanwhile has discarded this screen.
            if (screen)
                Notices.show(outcome.ok ? qsTr("Settings saved") : outcome.error);
        });
    }

    function confirmLogout(): void {
        (logoutDialog.createObject(screen) as ModalDialog).ask((yes) => {
            if (yes && screen)
                AuthProvider.qmlLogout();
        });
    }

    objectName: "settingsScreen"

    // The main screens, this one among them, are made when the disclaimer that follows every
    // sign-in has been answered: where the user first looks after signing in, and clear of the
    // disclaimer's shade, which would cover a notice posted at the sign-in itself.
    Component.onCompleted: {
        if (AuthProvider.sessionOnlyReason.length > 0)
            Notices.show(screen.sessionOnlyText);
    }

    RefreshKey {
        enabled: screen.visible
        onActivated: TradingProvider.qmlRefresh()
    }

    SettingsForm {
        id: form

        trading: TradingProvider
    }

    // Room above a field for its floating label and the form's top margin.
    FocusInView {
        flickable: scroller
        above: 24
    }

    Component {
        id: logoutDialog

        ModalDialog {
            objectName: "logoutDialog"
            title: qsTr("Log out?")
            text: qsTr("You can log back in any time with your email and password.")
            cancelText: qsTr("Cancel")
            confirmText: qsTr("Log out")
        }
    }

    Rectangle {
        anchors.fill: parent
        color: screen.theme.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: qsTr("Settings")
        }

        Flickable {
            id: scroller

            objectName: "settingsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: content.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ScrollBar.vertical: AppScrollBar {}

            ColumnLayout {
                id: content

                // A readable line length on wide windows; the full width, less margins, on narrow ones.
                width: Math.min(600, scroller.width - 32)
                x: (scroller.width - width) / 2
                y: 8
                spacing: 0

                SectionLabel {
                    objectName: "lookAndFeelSection"
                    text: qsTr("Your look and feel")
                }

                SegmentedPicker {
                    id: themePicker

                    objectName: "themePicker"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 8
                    Accessible.name: qsTr("Theme")
                    options: [
                        { label: qsTr("Light"), icon: "light_mode", mode: AppThemeMode.Light },
                        { label: qsTr("Dark"), icon: "dark_mode", mode: AppThemeMode.Dark },
                        { label: qsTr("Golden"), icon: "wb_sunny", mode: AppThemeMode.Golden }
                    ]
                    currentIndex: themePicker.options.findIndex(option => option.mode === ThemeProvider.mode)
                    onActivated: (index) => ThemeProvider.qmlSetMode(themePicker.options[index].mode)
                }

                // The program's own text size, on top of the desktop's; Ctrl+Plus, Ctrl+Minus and
                // Ctrl+0 do the same from anywhere. The buttons wrap when large text leaves no
                // room beside each other.
                ColumnLayout {
                    id: textSizeRow

                    function step(direction: int) {
                        ThemeProvider.qmlStepTextSize(direction).then(outcome => {
                            if (!outcome.ok)
                                Notices.show(outcome.error);
                        });
                    }

                    Layout.fillWidth: true
                    Layout.bottomMargin: screen.theme.spacingSmall
                    spacing: screen.theme.spacingSmall

                    AppLabel {
                        objectName: "textSizeValue"
                        Layout.fillWidth: true
                        text: qsTr("Text size: %1 %").arg(ThemeProvider.typeScale.textSizePercent)
                        wrapMode: Text.Wrap
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: screen.theme.spacingSmall

                        OutlinedButton {
                            objectName: "smallerText"
                            text: qsTr("Smaller")
                            enabled: ThemeProvider.typeScale.canReduceText
                            Accessible.name: KeyboardShortcuts.smallerText.action
                            Accessible.description: KeyboardShortcuts.smallerText.nativeText
                            onClicked: textSizeRow.step(-1)
                        }
                        OutlinedButton {
                            objectName: "defaultText"
                            text: qsTr("Default")
                            enabled: !ThemeProvider.typeScale.isDefaultTextSize
                            Accessible.name: KeyboardShortcuts.defaultText.action
                            Accessible.description: KeyboardShortcuts.defaultText.nativeText
                            onClicked: textSizeRow.step(0)
                        }
                        OutlinedButton {
                            objectName: "largerText"
                            text: qsTr("Larger")
                            enabled: ThemeProvider.typeScale.canEnlargeText
                            Accessible.name: KeyboardShortcuts.largerText.action
                            Accessible.description: KeyboardShortcuts.largerText.nativeText
                            onClicked: textSizeRow.step(1)
                        }
                    }
                }

                // Nothing here can be edited or saved before the stored settings are in.
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    enabled: form.filled

                    // What the start found wrong with the stored settings, for as long as this
                    // run lasts: the defaults in force are no choice of the user's.
                    FormErrorBox {
                        objectName: "storeProblem"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        visible: form.storeProblem.length > 0
                        text: form.storeProblem
                    }

                    Repeater {
                        model: form

                        delegate: ColumnLayout {
                            id: row

                            required property int index
                            required property string fieldId
                            required property string section
                            required property bool startsSection
                            required property string label
                            required property string hint
                            required property string note
                            required property bool numeric
                            required property bool isSwitch
                            required property bool checked
                            required property string text
                            required property string warning
                            required property string description

                            Layout.fillWidth: true
                            spacing: 0

                            SectionLabel {
                                visible: row.startsSection
                                text: row.section
                            }

                            Field {
                                id: input

                                objectName: row.isSwitch ? "" : row.fieldId
                                visible: !row.isSwitch
                                label: row.label
                                hint: row.hint
                                numeric: row.numeric
                                text: row.text
                                help: row.description
                                onTextChanged: form.setText(row.index, input.text)
                            }

                            AppSwitch {
                                id: toggle

                                objectName: row.isSwitch ? row.fieldId : ""
                                Layout.fillWidth: true
                                Layout.topMargin: 4
                                Layout.bottomMargin: 4
                                visible: row.isSwitch
                                leftPadding: 0
                                rightPadding: 0
                                text: row.label
                                checked: row.checked
                                Accessible.description: row.note
                                onToggled: form.setChecked(row.index, toggle.checked)
                            }

                            // These two are read out as the field's description instead.
                            Note {
                                objectName: row.fieldId + "Warning"
                                visible: row.warning.length > 0
                                text: row.warning
                                Accessible.ignored: true
                            }

                            Note {
                                visible: row.note.length > 0
                                text: row.note
                                Accessible.ignored: true
                            }
                        }
                    }

                    FilledButton {
                        objectName: "saveButton"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        text: qsTr("Save")
                        onClicked: screen.save()
                    }

                    FormErrorBox {
                        objectName: "saveError"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        visible: form.saveError.length > 0
                        text: form.saveError
                    }
                }

                Divider {}

                Note {
                    text: qsTr("Reminder: auto-trade and live-account safety are primarily enforced on the backend (DEMO_ONLY in its .env file). Changing settings here does not override that.")
                }

                Divider {}

                AppLabel {
                    objectName: "signedInAs"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 12
                    visible: AuthProvider.status === AuthStatus.LoggedIn
                    text: qsTr("Signed in as %1").arg(AuthProvider.email)
                    wrapMode: Text.Wrap
                    font.pixelSize: ThemeProvider.typeScale.label
                    color: screen.theme.mutedGrey
                }

                AppLabel {
                    objectName: "sessionOnlyNote"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 12
                    visible: AuthProvider.status === AuthStatus.LoggedIn && AuthProvider.sessionOnlyReason.length > 0
                    text: screen.sessionOnlyText
                    wrapMode: Text.Wrap
                    font.pixelSize: ThemeProvider.typeScale.label
                    color: screen.theme.mutedGrey
                }

                OutlinedButton {
                    objectName: "logoutButton"
                    Layout.alignment: Qt.AlignLeft
                    text: qsTr("Log out")
                    onClicked: screen.confirmLogout()
                }
            }
        }
    }

    // One labelled single-line field. On the desktop a numeric one only hints at what belongs
    // in it: any text can be typed, and the save decides what is used.
    component Field: AppTextField {
        id: field

        property bool numeric: false

        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        inputMethodHints: field.numeric ? Qt.ImhFormattedNumbersOnly : Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
    }
}
