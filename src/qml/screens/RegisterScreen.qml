// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brevenor

// Creates an account. It opens over the login screen and closes itself once the account
// exists; whatever the start gate shows by then (the disclaimer for a signed-in user) is
// uncovered. Only the password is checked here, length first; the account server checks the rest.
FocusScope {
    id: root

    readonly property ThemePalette theme: ThemeProvider.palette
    readonly property int minimumPasswordLength: 8
    property bool working: false
    property var failureText: null

    // Back to the login screen, by the back arrow or after the account was made.
    signal closeRequested()

    function submitForm(): void {
        // Cleared first, so that the same failure again is told again.
        root.failureText = null;
        // String length counts UTF-16 code units, which is the unit of the rule.
        if (passwordField.text.length < root.minimumPasswordLength) {
            root.failureText = qsTr("Password must be at least 8 characters");
            return;
        }
        if (passwordField.text !== confirmField.text) {
            root.failureText = qsTr("Passwords do not match");
            return;
        }
        root.working = true;
        AuthProvider.qmlRegisterUser(emailField.text.trim(), passwordField.text).then(outcome => {
            if (!root)
                return;
            if (outcome.ok)
                root.closeRequested();
            else
                root.failureText = outcome.error;
            root.working = false;
        });
    }

    objectName: "registerScreen"

    Rectangle {
        anchors.fill: parent
        color: root.theme.background
    }

    TitleBar {
        id: titleBar

        anchors.left: parent.left
        anchors.right: parent.right
        title: qsTr("Create account")
        backButton: true
        onBackClicked: root.closeRequested()
    }

    // On a short window the form scrolls; the control that has the keyboard stays in view, with
    // room above a field for its floating label.
    FocusInView {
        flickable: scroller
        above: 24
    }

    Flickable {
        id: scroller

        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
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

            FormErrorBox {
                objectName: "errorBox"
                spoken: true
                Layout.fillWidth: true
                Layout.bottomMargin: 16
                visible: root.failureText !== null
                text: root.failureText ?? ""
            }

            AppTextField {
                id: emailField

                objectName: "emailField"
                Layout.fillWidth: true
                focus: true
                label: qsTr("Email")
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onAccepted: passwordField.forceActiveFocus()
            }

            AppTextField {
                id: passwordField

                objectName: "passwordField"
                Layout.topMargin: 12
                Layout.fillWidth: true
                label: qsTr("Password (min 8 characters)")
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onAccepted: confirmField.forceActiveFocus()
            }

            AppTextField {
                id: confirmField

                objectName: "confirmField"
                Layout.topMargin: 12
                Layout.fillWidth: true
                label: qsTr("Confirm password")
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onAccepted: {
                    if (!root.working)
                        root.submitForm();
                }
            }

            FilledButton {
                objectName: "registerButton"
                Layout.topMargin: 20
                Layout.fillWidth: true
                text: qsTr("Create account")
                busy: root.working
                busyColor: root.theme.onFilledButton
                onClicked: root.submitForm()
            }
        }
    }
}
