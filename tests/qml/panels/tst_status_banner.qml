// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Brevenor

Item {
    id: root

    width: 800
    height: 200

    Component {
        id: bannerView

        StatusBanner {
            width: root.width
        }
    }

    TestCase {
        name: "StatusBanner"
        when: windowShown

        // The theme's trading colours, toned so the strip's text stays legible on their tints.
        readonly property color red: ThemeProvider.palette.red
        readonly property color amber: ThemeProvider.palette.amber
        readonly property color blue: ThemeProvider.palette.blue

        function tinted(base: color, opacity: real): color {
            return Qt.rgba(base.r, base.g, base.b, opacity);
        }

        function test_row_data() {
            return [
                { tag: "unknown before the first refresh", status: ConnectionStatus.Unknown, message: "", hasMessage: false, isDemo: true,
                  text: "Connecting to backend…", tint: amber, opacity: 0.15 },
                { tag: "connecting ignores a message", status: ConnectionStatus.Connecting, message: "account: timed out", hasMessage: true, isDemo: false,
                  text: "Connecting to backend…", tint: amber, opacity: 0.15 },
                { tag: "error without a message", status: ConnectionStatus.Error, message: "", hasMessage: false, isDemo: true,
                  text: "Cannot reach backend", tint: red, opacity: 0.15 },
                { tag: "error with an empty message shows it empty", status: ConnectionStatus.Error, message: "", hasMessage: true, isDemo: true,
                  text: "", tint: red, opacity: 0.15 },
                { tag: "error shows the message alone", status: ConnectionStatus.Error, message: "Could not reach backend at http://127.0.0.1:9", hasMessage: true, isDemo: true,
                  text: "Could not reach backend at http://127.0.0.1:9", tint: red, opacity: 0.15 },
                { tag: "degraded without a message", status: ConnectionStatus.Degraded, message: "", hasMessage: false, isDemo: true,
                  text: "Connected with limited data · Some data unavailable", tint: amber, opacity: 0.15 },
                { tag: "degraded with the whole message", status: ConnectionStatus.Degraded, message: "candles: HTTP 500 · positions: timed out", hasMessage: true, isDemo: false,
                  text: "Connected with limited data · candles: HTTP 500 · positions: timed out", tint: amber, opacity: 0.15 },
                { tag: "connected to a demo account", status: ConnectionStatus.Connected, message: "stale text", hasMessage: true, isDemo: true,
                  text: "DEMO MODE — no real money at risk", tint: blue, opacity: 0.15 },
                { tag: "connected to a live account", status: ConnectionStatus.Connected, message: "", hasMessage: false, isDemo: false,
                  text: "LIVE ACCOUNT CONNECTED", tint: red, opacity: 0.2 }
            ];
        }

        function test_row(data) {
            const banner = createTemporaryObject(bannerView, root,
                                                 { status: data.status, message: data.message, hasMessage: data.hasMessage, isDemo: data.isDemo });
            verify(banner);
            compare(banner.text, data.text);
            compare(findChild(banner, "statusBannerText").text, data.text);
            const tint = findChild(banner, "statusBannerTint");
            verify(Qt.colorEqual(tint.color, tinted(data.tint, data.opacity)),
                   "background " + tint.color + ", expected " + tinted(data.tint, data.opacity));
            // Opaque under the tint, so scrolled content never shows through.
            compare(banner.color.a, 1);
            compare(findChild(banner, "statusBannerText").color, Qt.color("#E7EAF0"));
        }

        // A message longer than the strip wraps: its end, which often says what to check, is
        // never cut off, and the strip grows to hold it.
        function test_long_message_wraps() {
            const banner = createTemporaryObject(bannerView, root, {
                status: ConnectionStatus.Degraded,
                message: "account: Could not reach backend at http://127.0.0.1:9 · analysis: HTTP 502 Bad Gateway · candles: timed out",
                hasMessage: true,
                isDemo: true
            });
            banner.width = 360;
            const label = findChild(banner, "statusBannerText");
            tryVerify(() => label.lineCount > 1);
            verify(!label.truncated);
            verify(label.x + label.width <= banner.width);
            const shortBanner = createTemporaryObject(bannerView, root, { status: ConnectionStatus.Connected, message: "", hasMessage: false, isDemo: true });
            shortBanner.width = 360;
            tryVerify(() => banner.height > shortBanner.height);
            verify(label.y + label.height <= banner.height);
        }
    }
}
