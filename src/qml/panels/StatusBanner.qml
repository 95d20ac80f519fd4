// SPDX-License-Identifier: MIT
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brevenor

// The strip under the dashboard's title bar: whether the backend answers and, once it does,
// whether real money is at stake. It shows only what it is given.
Rectangle {
    id: banner

    readonly property ThemePalette theme: ThemeProvider.palette
    // The holder's connection status, a ConnectionStatus.
    required property int status
    // The holder's status text, which counts only when `hasMessage`: until a refresh or an
    // action has set one there is none.
    required property string message
    required property bool hasMessage
    required property bool isDemo

    readonly property string contentRow: {
        switch (banner.status) {
        case ConnectionStatus.Error:
            return "error";
        case ConnectionStatus.Degraded:
            return "degraded";
        case ConnectionStatus.Connected:
            return banner.isDemo ? "demo" : "live";
        default:
            return "connecting";
        }
    }
    readonly property string text: {
        switch (banner.contentRow) {
        case "error":
            return banner.hasMessage ? banner.message : qsTr("Cannot reach backend");
        case "degraded":
            return qsTr("Connected with limited data · ") + (banner.hasMessage ? banner.message : qsTr("Some data unavailable"));
        case "demo":
            return qsTr("DEMO MODE — no real money at risk");
        case "live":
            return qsTr("LIVE ACCOUNT CONNECTED");
        default:
            return qsTr("Connecting to backend…");
        }
    }
    readonly property string statusIcon: ({
        error: "cloud_off",
        degraded: "cloud_sync",
        demo: "shield",
        live: "warning_amber",
        connecting: "sync"
    })[banner.contentRow]
    readonly property color tintColor: ({
        error: banner.theme.red,
        degraded: banner.theme.amber,
        demo: banner.theme.blue,
        live: banner.theme.red,
        connecting: banner.theme.amber
    })[banner.contentRow]
    // The same on every background, so the strip reads alike in every theme.
    readonly property color foregroundColor: banner.theme.bannerInk

    implicitHeight: row.implicitHeight + 16
    // The tint lies on an opaque base, so nothing scrolled behind the strip shows through it.
    // The light theme's base is its dark inverse surface: the fixed near-white text and icon
    // would be lost on a pale strip.
    color: banner.theme.isDark ? banner.theme.background : banner.theme.inverseSurface

    Rectangle {
        objectName: "statusBannerTint"
        anchors.fill: parent
        color: Qt.alpha(banner.tintColor, banner.contentRow === "live" ? 0.2 : 0.15)
    }

    Accessible.role: Accessible.StaticText
    Accessible.name: Format.spoken(banner.text)

    // A change of the connection is told as it happens.
    Announcement {
        objectName: "statusAnnouncement"
        text: banner.text
    }

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: banner.theme.pageMargin
        anchors.rightMargin: banner.theme.pageMargin
        anchors.topMargin: banner.theme.spacingSmall
        anchors.bottomMargin: banner.theme.spacingSmall
        spacing: banner.theme.spacingSmall

        // Level with the text's first line, however large the text and however many lines.
        FontMetrics {
            id: lineMetrics

            font: bannerText.font
        }

        Icon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: Math.max(0, (lineMetrics.height - 16) / 2)
            name: banner.statusIcon
            size: 16
            color: banner.foregroundColor
        }

        AppLabel {
            id: bannerText

            objectName: "statusBannerText"
            Layout.fillWidth: true
            text: banner.text
            color: banner.foregroundColor
            font.pixelSize: ThemeProvider.typeScale.small
            // Wrapped, never cut: the end of a failure text is often what says how to mend it.
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
    }
}
