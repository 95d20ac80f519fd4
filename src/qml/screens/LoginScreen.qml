// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brevenor

// Signs a user in with e-mail and password. The screen never changes the sign-in state itself:
// a successful sign-in makes the start gate replace it, and a failed one shows its reason here.
FocusScope {
    id: root

    readonly property ThemePalette theme: ThemeProvider.palette
    property bool working: false
    property bool hidePassword: true
    // Why the screen is shown, as the sign-in holder words it, until the next attempt.
    property var failureText: AuthProvider.loginMessage.length > 0 ? AuthProvider.loginMessage : null

    signal createAccountRequested()

    function submitForm(): void {
        root.working = true;
        root.failureText = null;
        // The address is sent trimmed and the password exactly as typed; the account server
        // judges both.
        AuthProvider.qmlLogin(emailField.text.trim(), passwordField.text).then(outcome => {
            // After a successful sign-in the gate has already discarded this screen.
            if (!root)
                return;
            if (!outcome.ok)
                root.failureText = outcome.error;
            root.working = false;
        });
    }

    objectName: "loginScreen"

    Rectangle {
        anchors.fill: parent
        color: root.theme.background
    }

    // On a short window the form scrolls; the control that has the keyboard stays in view, with
    // room above a field for its floating label.
    FocusInView {
        flickable: scroller
        above: 24
    }

    Flickable {
        id: scroller

        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, form.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: AppScrollBar {}

        ColumnLayout {
            id: form

            width: Math.min(380, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: (scroller.contentHeight - implicitHeight) / 2
            spacing: 0

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 76
                implicitHeight: 76
                radius: root.theme.radiusExtraLarge
                color: Qt.alpha(root.theme.brand, 0.13)

                Icon {
                    anchors.centerIn: parent
                    name: "candlestick_chart"
                    size: 40
                    color: root.theme.brand
                }
            }

            TitleLabel {
                Layout.topMargin: 16
                Layout.fillWidth: true
                text: "Brevenor"
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: ThemeProvider.typeScale.headline
                font.weight: 800
                color: root.theme.text
            }

            AppLabel {
                Layout.topMargin: 4
                Layout.fillWidth: true
                text: qsTr("Welcome back. Let’s check in on gold.")
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: root.theme.mutedGrey
            }

            FormErrorBox {
                objectName: "errorBox"
                spoken: true
                Layout.topMargin: 28
                Layout.fillWidth: true
                visible: root.failureText !== null
                text: root.failureText ?? ""
            }

            AppTextField {
                id: emailField

                objectName: "emailField"
                Layout.topMargin: root.failureText !== null ? 16 : 28
                Layout.fillWidth: true
                focus: true
                label: qsTr("Email")
                leadingIcon: "mail"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onAccepted: passwordField.forceActiveFocus()
            }

            AppTextField {
                id: passwordField

                objectName: "passwordField"
                Layout.topMargin: 12
                Layout.fillWidth: true
                label: qsTr("Password")
                leadingIcon: "lock"
                echoMode: root.hidePassword ? TextInput.Password : TextInput.Normal
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onAccepted: {
                    if (!root.working)
                        root.submitForm();
                }
                trailing: IconButton {
                    objectName: "eyeButton"
                    iconName: root.hidePassword ? "visibility" : "visibility_off"
                    label: root.hidePassword ? qsTr("Show password") : qsTr("Hide password")
                    onClicked: root.hidePassword = !root.hidePassword
                }
            }

            FilledButton {
                objectName: "signInButton"
                Layout.topMargin: 20
                Layout.fillWidth: true
                text: qsTr("Sign in")
                busy: root.working
                onClicked: root.submitForm()
            }

            TextButton {
                objectName: "createAccountButton"
                Layout.topMargin: 16
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Create an account")
                enabled: !root.working
                onClicked: root.createAccountRequested()
            }
        }
    }
}
