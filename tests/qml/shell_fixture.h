// SPDX-License-Identifier: MIT
#pragma once

#include "support/fake_http_server.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QPoint>
#include <QQmlApplicationEngine>
#include <QRgb>
#include <QString>

class QQuickItem;
class QQuickWindow;

namespace brevenor::test {

// Whether this process talks to a throw-away keyring (tests/integration/run_with_keyring.sh), so
// that storing a sign-in token can never touch the user's own.
bool usesPrivateKeyring();
// Whether this process runs on a private session bus without a Secret Service, on which none can
// be started (tests/integration/run_with_session_bus.sh): every keyring call fails there, as on
// a desktop without a keyring, and no token can reach the user's own.
bool runsWithoutKeyring();

// The state of a first start: an empty preference store whose servers are the given loopback
// addresses, and no stored token (nothing to clear where there is no keyring). `themeMode` is stored under "app_theme_mode" when not empty.
void resetStores(const QString &accountServerUrl, const QString &backendUrl, const QString &themeMode = {});
// The credential-store entry of this profile for the account server the preference store names.
QString storedTokenEntry();
// A token in the credential store, as a previous sign-in with that server leaves it.
void storeToken(const QString &token);

// The e-mail address that `serveAccounts` signs in.
inline constexpr auto userEmail = "ann@example.com";

// Makes `server` an account server that signs in `userEmail` with any password, registers any
// address, and answers the current-user request and the usage ping. Replies come after `delay`.
void serveAccounts(FakeHttpServer &server, std::chrono::milliseconds delay = std::chrono::milliseconds(0));

// The frame of a headless tool that signs users in (the screenshot renderers, the idle probe):
// the offscreen platform unless another is chosen, throw-away user folders and the network
// guard, with the application object made in between as they need.
class HeadlessTool
{
public:
    HeadlessTool(int &argc, char **argv);

    // Whether the tool may run: given its one argument, written as `usage` names it, and on a
    // throw-away keyring. Says why not on standard error.
    bool canRun(const char *usage) const;
    // The one argument.
    QString argument() const;

private:
    // What must hold before the application object exists; gives `argc` back for its constructor.
    static int &prepare(int &argc);

    QGuiApplication m_app;
};

// The application as the program starts it: Main.qml of the module, in an engine of its own, so
// every holder is made afresh at its first lookup.
class Shell
{
public:
    Shell();
    Shell(const Shell &) = delete;
    Shell &operator=(const Shell &) = delete;

    QQuickWindow *window() const { return m_window; }
    QQmlApplicationEngine &engine() { return m_engine; }

    // The object with this objectName (items, popups and anything else), or null.
    QObject *object(const QString &name) const;
    // The item with this objectName that can be seen now, or null. Views on their way out may
    // linger hidden until they are deleted, so a lookup by name alone could find those.
    QQuickItem *shown(const QString &name) const;
    // Whether the popup with this objectName is open.
    bool isOpen(const QString &popupName) const;

    QObject *authProvider();
    QObject *themeProvider();

    void click(QQuickItem *item) const;
    void clickAt(QPoint scenePoint) const;
    // Focuses the field by clicking it, then types like a user.
    void typeInto(QQuickItem *field, const QString &text) const;
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;

    // The window as drawn now.
    QImage grab() const;

private:
    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
};

} // namespace brevenor::test
