// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// What the window shows first, chosen from the sign-in status: the splash until it is known, the
// login screen while signed out, and the disclaimer and then the main screens once signed in.
// A notification that leaves the status as it was keeps the view and its state; a new status
// replaces the view and discards the old one's state.
FocusScope {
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

        SplashScreen {}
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

    // Belongs to the gate, not to one sign-in: if the user is signed out while it is open, it
    // stays over the login screen until its button is pressed.
    DisclaimerDialog {
        id: disclaimer
    }
}
