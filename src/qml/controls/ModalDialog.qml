// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Brevenor

// A modal question with a yes and an optional no. `answered` tells the outcome once per
// opening: yes only from the confirm button, no from the cancel button, Escape or a click
// outside. A question with a no opens with the keyboard on its cancel button, and Enter, Return
// and Space press only the button that has the focus: a key pressed out of habit, or one meant
// for the button that opened the dialog, never answers yes. A notice that must be acknowledged
// (not `dismissible`, `confirmOnEnter`) also takes Enter as its confirmation. Put a text in
// `text`, or any other content in the dialog's body.
// A question about money can colour its title and fill its confirm button with the colour of
// what it confirms (`titleColor`, `confirmColor`, `confirmTextColor`); by default they follow
// the theme.
Dialog {
    id: dialog

    readonly property ThemePalette theme: ThemeProvider.palette
    property string text
    property string confirmText: qsTr("OK")
    property string cancelText
    property bool dismissible: true
    property bool confirmOnEnter: false
    property color titleColor: dialog.theme.text
    property color confirmColor: dialog.theme.brand
    property color confirmTextColor: dialog.theme.onFilledButton
    default property alias body: bodyColumn.data
    readonly property T.AbstractButton firstButton: cancelButton.visible ? cancelButton : confirmButton
    property bool answeredYes: false
    // Where the keyboard was when the dialog opened.
    property Item opener: null

    signal answered(bool yes)

    // Opens a dialog made for one question: `onAnswer(yes)` runs once, and the dialog is then
    // deleted. Its owner going first takes the dialog with it, unanswered.
    function ask(onAnswer: var): void {
        dialog.answered.connect((yes) => {
            dialog.destroy();
            onAnswer(yes);
        });
        dialog.open();
    }

    function confirm(): void {
        dialog.answeredYes = true;
        dialog.close();
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, Math.max(280, (parent ? parent.width : 560) - 48))
    height: Math.min(implicitHeight, (parent ? parent.height : implicitHeight) - 48)
    modal: true
    focus: true
    closePolicy: dialog.dismissible ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.NoAutoClose
    padding: 0
    font.pixelSize: ThemeProvider.typeScale.body

    // A notice with only a confirm button opens on that button: a screen reader then reads the
    // dialog once, on its way to the button, rather than once for the dialog and again for it.
    onAboutToShow: {
        dialog.answeredYes = false;
        dialog.opener = dialog.parent ? dialog.parent.Window.activeFocusItem : null;
        dialog.firstButton.focus = true;
    }
    // Drawn as keyboard focus, so whoever presses Enter sees beforehand what it will answer. The
    // button already holds the focus, which a forced focus would not mark again.
    onOpened: {
        dialog.firstButton.forceActiveFocus();
        dialog.firstButton.focusReason = Qt.TabFocusReason;
    }
    // The keyboard goes back to the control it came from, marked, so a user sees where the next
    // key goes. A control that has gone or can no longer take it leaves the choice to the view
    // around it (the main screens give it to the shown screen).
    onClosed: {
        const back = dialog.opener;
        dialog.opener = null;
        if (back && back.visible && back.enabled && back.activeFocusOnTab) {
            back.forceActiveFocus(Qt.TabFocusReason);
            // Qt may have handed it back already, unmarked, which a forced focus does not mark.
            const control = back as T.Control;
            if (control)
                control.focusReason = Qt.TabFocusReason;
        }
        dialog.answered(dialog.answeredYes);
    }

    T.Overlay.modal: Rectangle {
        color: Qt.alpha(dialog.theme.scrim, 0.54)
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
        NumberAnimation { property: "scale"; from: 0.95; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 }
    }

    background: Rectangle {
        color: dialog.theme.surface
        radius: dialog.theme.radiusDialog
    }
    // The title and the buttons are part of the content below.
    header: null
    footer: null

    // Title, text and buttons in one column, in reading order: a screen reader meets them in the
    // dialog in the order they show, the buttons last.
    // The body's column must be addressable to take the dialog's children, so this assignment
    // cannot be deferred.
    // qmllint disable deferred-property-id
    contentItem: FocusScope {
        objectName: "dialogFrame"
        implicitWidth: Math.max(heading.implicitWidth, bodyColumn.implicitWidth + 48, buttons.implicitWidth + 48)
        implicitHeight: layout.implicitHeight
        focus: true
        Keys.enabled: dialog.confirmOnEnter
        Keys.onReturnPressed: dialog.confirm()
        Keys.onEnterPressed: dialog.confirm()

        ColumnLayout {
            id: layout

            anchors.fill: parent
            spacing: 0

            TitleLabel {
                id: heading

                objectName: "dialogTitle"
                Layout.fillWidth: true
                text: dialog.title
                visible: dialog.title.length > 0
                topPadding: 24
                leftPadding: 24
                rightPadding: 24
                wrapMode: Text.Wrap
                font.pixelSize: ThemeProvider.typeScale.headline
                color: dialog.titleColor
            }

            Flickable {
                id: scroller

                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.topMargin: 16
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.bottomMargin: 8
                Layout.preferredHeight: bodyColumn.implicitHeight
                contentWidth: scroller.width
                contentHeight: bodyColumn.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                // A long text on a small window must show that there is more below.
                ScrollBar.vertical: AppScrollBar {
                    policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                }

                ColumnLayout {
                    id: bodyColumn

                    width: scroller.width
                    spacing: 12

                    AppLabel {
                        Layout.fillWidth: true
                        visible: dialog.text.length > 0
                        text: dialog.text
                        wrapMode: Text.Wrap
                        lineHeight: 1.3
                        color: dialog.theme.onSurfaceVariant
                    }
                }
            }

            RowLayout {
                id: buttons

                Layout.alignment: Qt.AlignRight
                Layout.topMargin: 16
                Layout.rightMargin: 24
                Layout.bottomMargin: 24
                spacing: 8

                TextButton {
                    id: cancelButton

                    objectName: "dialogCancel"
                    visible: dialog.cancelText.length > 0
                    text: dialog.cancelText
                    onClicked: dialog.close()
                }
                FilledButton {
                    id: confirmButton

                    objectName: "dialogConfirm"
                    text: dialog.confirmText
                    fill: dialog.confirmColor
                    ink: dialog.confirmTextColor
                    onClicked: dialog.confirm()
                }
            }
        }
    }
}
