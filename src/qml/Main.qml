// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brevenor

// The application frame: the window, its theme and the start gate as the home view. Screens
// that open over the gate (the registration) go on `pages`; notices float above everything.
ApplicationWindow {
    id: window

    readonly property ThemePalette theme: ThemeProvider.palette

    width: 1100
    height: 760
    minimumWidth: 360
    minimumHeight: 560
    visible: true
    title: "Brevenor"
    color: window.theme.background
    font.family: "Roboto"
    font.pixelSize: 14

    // Everything but the dialogs and the notices: what a modal dialog covers.
    InertArea {
        objectName: "inertArea"
        anchors.fill: parent

        StackView {
            id: pages

            objectName: "pages"
            anchors.fill: parent
            focus: true
            initialItem: AuthGate {
                onCreateAccountRequested: pages.push(registerPage.createObject(pages))
            }

            // Slides driven from the user-interface thread. The style's render-thread animators can
            // finish on screen without the stack hearing of it when the page change meets a sign-in
            // (the disclaimer opening, the gate changing its view): the stack then stays busy and
            // the finished page keeps taking every click over the main screens.
            pushEnter: Transition {
                NumberAnimation { property: "x"; from: pages.width; to: 0; duration: 250; easing.type: Easing.OutCubic }
            }
            pushExit: Transition {
                NumberAnimation { property: "x"; from: 0; to: -pages.width; duration: 250; easing.type: Easing.OutCubic }
            }
            popEnter: Transition {
                NumberAnimation { property: "x"; from: -pages.width; to: 0; duration: 250; easing.type: Easing.OutCubic }
            }
            popExit: Transition {
                NumberAnimation { property: "x"; from: 0; to: pages.width; duration: 250; easing.type: Easing.OutCubic }
            }
        }
    }

    Component {
        id: registerPage

        RegisterScreen {
            id: registerScreen

            onCloseRequested: pages.pop()
            // The stack did not make the screen, so it does not discard it either.
            StackView.onRemoved: registerScreen.destroy()
        }
    }

    NoticeArea {}

    // Chooses what the user sees from the sign-in status: the splash until it is known, the
    // login screen while signed out, and the disclaimer and then the main screens once signed
    // in. A notification that leaves the status as it was keeps the view and its state; a new
    // status replaces the view and discards the old one's state.
    component AuthGate: FocusScope {
        id: gate

        signal createAccountRequested()

        objectName: "authGate"

        ViewHost {
            anchors.fill: parent
            focus: true
            component: {
                switch (AuthProvider.status) {
                case AuthStatus.LoggedOut:
                    return loginView;
                case AuthStatus.LoggedIn:
                    return disclaimerView;
                default:
                    return splashView;
                }
            }
        }

        Component {
            id: splashView

            ProfitSplash {}
        }

        Component {
            id: loginView

            LoginScreen {
                onCreateAccountRequested: gate.createAccountRequested()
            }
        }

        Component {
            id: disclaimerView

            DisclaimerGate {
                dialog: disclaimer
            }
        }

        // Belongs to the gate, not to one sign-in: if the user is signed out while it is open,
        // it stays over the login screen until its button is pressed.
        DisclaimerDialog {
            id: disclaimer
        }
    }

    // Shown while the sign-in status is not known yet. The badge turns only while the splash
    // can be seen; nothing of it keeps running once the gate has moved on.
    component ProfitSplash: Rectangle {
        id: splash

        readonly property ThemePalette theme: ThemeProvider.palette

        objectName: "splash"
        color: splash.theme.background

        ColumnLayout {
            anchors.centerIn: parent
            spacing: 0

            Item {
                id: badge

                objectName: "splashBadge"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 84
                implicitHeight: 84

                ProgressRing {
                    anchors.fill: parent
                    strokeWidth: 3
                    color: splash.theme.brand
                    trackColor: Qt.alpha(splash.theme.brand, 0.15)
                }

                Icon {
                    anchors.centerIn: parent
                    name: "trending_up"
                    size: 30
                    color: splash.theme.brand
                }

                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 1700
                    loops: Animation.Infinite
                    running: badge.visible
                }
            }

            Label {
                Layout.topMargin: 18
                Layout.alignment: Qt.AlignHCenter
                text: "Brevenor"
                font.pixelSize: 22
                font.weight: 800
                color: splash.theme.text
            }

            Label {
                Layout.topMargin: 6
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Getting your dashboard ready")
                color: splash.theme.onSurfaceVariant
            }

            StartupRetry {
                Layout.topMargin: 24
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: splash.width - 48
                visible: AuthProvider.startupUnreachableUrl !== ""
            }
        }
    }

    // Once a start-up try has failed: why the splash stays, when it asks again, and two ways on.
    component StartupRetry: ColumnLayout {
        id: retry

        // Counts down the wait the sign-in holder announced; each announcement starts it again.
        property int _secondsLeft: AuthProvider.startupRetrySeconds

        objectName: "startupRetry"
        spacing: 12

        Connections {
            target: AuthProvider

            function onStartupRetryChanged(): void {
                retry._secondsLeft = AuthProvider.startupRetrySeconds;
            }
        }

        Timer {
            interval: 1000
            repeat: true
            running: retry.visible && retry._secondsLeft > 0
            onTriggered: retry._secondsLeft = Math.max(0, retry._secondsLeft - 1)
        }

        Label {
            objectName: "startupRetryText"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: retry.Layout.maximumWidth
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: ThemeProvider.palette.onSurfaceVariant
            text: AuthProvider.startupRetrySeconds > 0
                  ? qsTr("Can't reach the account server at %1. Trying again in %2 s")
                        .arg(AuthProvider.startupUnreachableUrl).arg(retry._secondsLeft)
                  : qsTr("Can't reach the account server at %1. Trying again now…")
                        .arg(AuthProvider.startupUnreachableUrl)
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

    // Keeps the main screens back until the user has acknowledged the risk disclaimer, once per
    // start and per sign-in. The question is put right after the gate's first frame.
    component DisclaimerGate: FocusScope {
        id: disclaimerGate

        required property DisclaimerDialog dialog
        property bool _accepted: false

        function _showDisclaimer(): void {
            disclaimerGate.dialog.open();
        }

        objectName: "disclaimerGate"

        Component.onCompleted: {
            const firstFrame = () => {
                disclaimerGate.Window.window.frameSwapped.disconnect(disclaimerGate, firstFrame);
                disclaimerGate._showDisclaimer();
            };
            // Bound to the gate, so a gate that goes before its first frame asks nothing.
            disclaimerGate.Window.window.frameSwapped.connect(disclaimerGate, firstFrame);
        }

        // Only this gate's own screen follows the answer; a gate that has gone hears nothing.
        Connections {
            target: disclaimerGate.dialog

            function onAnswered(): void {
                disclaimerGate._accepted = true;
            }
        }

        ViewHost {
            anchors.fill: parent
            focus: true
            component: disclaimerGate._accepted ? rootView : waitingView
        }

        Component {
            id: waitingView

            Rectangle {
                color: ThemeProvider.palette.background

                ProgressRing {
                    anchors.centerIn: parent
                }
            }
        }

        Component {
            id: rootView

            RootScreen {}
        }
    }

    // The risk disclaimer. It must be acknowledged: no click outside, no Escape, only
    // "I understand" (or Enter) closes it.
    component DisclaimerDialog: ModalDialog {
        objectName: "disclaimerDialog"
        title: qsTr("Before you start")
        dismissible: false
        confirmOnEnter: true
        confirmText: qsTr("I understand")
        // Three paragraphs; the middle one is three bullet lines.
        text: qsTr("This app analyzes XAUUSD price data using standard technical indicators (moving averages, RSI, MACD, support/resistance) and can place trades automatically through a MetaTrader 5 account you connect it to.")
              + "\n\n"
              + qsTr("• This is a rules-based analysis tool, not financial advice, and not a guarantee of profit.")
              + "\n"
              + qsTr("• Use a DEMO account. The backend is designed to refuse trading on a live account unless you deliberately reconfigure it.")
              + "\n"
              + qsTr("• Trading involves real risk of loss if you ever connect a live account. Only proceed with money and settings you fully understand and accept.")
              + "\n\n"
              + qsTr("By continuing you confirm you understand this is a tool you are responsible for configuring and supervising.")
    }
}
