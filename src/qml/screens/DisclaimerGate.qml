// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import Brevenor

// Keeps the main screens back until the user has acknowledged the risk disclaimer, once per start
// and per sign-in. The question is put right after the gate's first frame.
FocusScope {
    id: disclaimerGate

    required property DisclaimerDialog dialog
    property bool accepted: false

    function showDisclaimer(): void {
        disclaimerGate.dialog.open();
    }

    objectName: "disclaimerGate"

    Component.onCompleted: {
        const firstFrame = () => {
            disclaimerGate.Window.window.frameSwapped.disconnect(disclaimerGate, firstFrame);
            disclaimerGate.showDisclaimer();
        };
        // Bound to the gate, so a gate that goes before its first frame asks nothing.
        disclaimerGate.Window.window.frameSwapped.connect(disclaimerGate, firstFrame);
    }

    // Only this gate's own screen follows the answer; a gate that has gone hears nothing.
    Connections {
        target: disclaimerGate.dialog

        function onAnswered(): void {
            disclaimerGate.accepted = true;
        }
    }

    ViewHost {
        anchors.fill: parent
        focus: true
        component: disclaimerGate.accepted ? rootView : waitingView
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
