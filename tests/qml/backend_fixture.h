// SPDX-License-Identifier: MIT
#pragma once

#include "theme/app_theme.h"

#include "shell_fixture.h"
#include "support/fake_backend.h"
#include "support/fake_http_server.h"

#include <QByteArray>
#include <QColor>
#include <QMetaType>
#include <QString>

#include <memory>

class QQuickItem;

namespace brevenor {
class TradingProvider;
}

// Shared by the tests of the trading screens: a loopback trading backend, a signed-in shell on
// one destination, and lookups inside the items a screen built.
namespace brevenor::test {

// The trading colours as text in the theme that a fresh profile shows.
inline const QRgb green = buildAppTheme(AppThemeMode::golden).greenInk;
inline const QRgb red = buildAppTheme(AppThemeMode::golden).redInk;

// The theme's neutral colour, that of a row whose side is not known.
inline QRgb neutral(Shell &shell)
{
    const QObject *palette = shell.themeProvider()->property("palette").value<QObject *>();
    return palette->property("muted").value<QColor>().rgba();
}

// The trading screens' setting: a fresh store pointing at the two fakes, with a poll period long
// enough that only the first refresh and the ones a test asks for reach the backend.
void resetForTrading(FakeHttpServer &accounts, const FakeHttpServer &backend);

// Signs `userEmail` in, accepts the disclaimer and shows the destination of the root navigation
// called `name` ("home", "chart", "positions", "history", "settings"). False, with the test
// failed, when a step stalls.
[[nodiscard]] bool enterDestination(const Shell &shell, const QString &name);
// The name of the destination whose screen shows now; empty while none does.
QString shownDestination(const Shell &shell);

TradingProvider *tradingProvider(Shell &shell);
// Runs one refresh of the trading holder to its end, as the poll timer would.
void refresh(Shell &shell);

// The visible item named `name` under `root`, in the visual tree, or null.
QQuickItem *shownIn(QQuickItem *root, const QString &name);
QString textOf(const QQuickItem *item);
QRgb colorOf(const QQuickItem *item);

} // namespace brevenor::test

// Data-driven tests pass whole replies in their tables.
Q_DECLARE_METATYPE(brevenor::test::FakeReply)
