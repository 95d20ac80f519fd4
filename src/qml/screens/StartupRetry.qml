// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// On the splash once a start-up try has failed: why the splash stays, when it asks again, and two
// ways on.
ColumnLayout {
    id: retry

    // Counts down the wait the sign-in holder announced; each announcement starts it again.
    property int secondsLeft: AuthProvider.startupRetrySeconds

    objectName: "startupRetry"
    spacing: 12

    Connections {
        target: AuthProvider

        function onStartupRetryChanged(): void {
            retry.secondsLeft = AuthProvider.startupRetrySeconds;
        }
    }

    Timer {
        interval: 1000
        repeat: true
        running: retry.visible && retry.secondsLeft > 0
        onTriggered: retry.secondsLeft = Math.max(0, retry.secondsLeft - 1)
    }

    AppLabel {
        objectName: "startupRetryText"
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: retry.Layout.maximumWidth
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: ThemeProvider.palette.onSurfaceVariant
        // Follows the countdown on screen, so that "in 0 seconds" never shows.
        text: retry.secondsLeft > 1
              ? qsTr("Cannot reach the account server at %1. Trying again in %2 seconds.")
                    .arg(AuthProvider.startupUnreachableUrl).arg(retry.secondsLeft)
              : retry.secondsLeft === 1
              ? qsTr("Cannot reach the account server at %1. Trying again in 1 second.")
                    .arg(AuthProvider.startupUnreachableUrl)
              : qsTr("Cannot reach the account server at %1. Trying again now…")
                    .arg(AuthProvider.startupUnreachableUrl)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // A refused certificate will not mend by waiting, so the splash says what is wrong with it.
    AppLabel {
        objectName: "startupCertificateText"
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: retry.Layout.maximumWidth
        visible: AuthProvider.startupCertificateError.length > 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: ThemeProvider.palette.error
        text: qsTr("The account server’s certificate was not accepted: %1")
                  .arg(AuthProvider.startupCertificateError)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 12

        OutlinedButton {
            objectName: "startupTryNowButton"
            text: qsTr("Try now")
            enabled: AuthProvider.startupRetrySeconds > 0
            onClicked: AuthProvider.retryStartupNow()
        }

        TextButton {
            objectName: "startupSignInAgainButton"
            text: qsTr("Sign in again")
            onClicked: AuthProvider.leaveStartupForLogin()
        }
    }
}
