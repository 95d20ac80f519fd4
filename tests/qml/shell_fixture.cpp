// SPDX-License-Identifier: MIT
#include "shell_fixture.h"

#include "services/keyring_token_store.h"
#include "services/offline_network.h"
#include "services/preference_store.h"
#include "services/single_instance.h"
#include "support/network_guard.h"
#include "support/test_main.h"
#include "support/visual_tree.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QtTest/qtestkeyboard.h>

#include <cstdio>

// Sets up the QML shell for tests and headless tools, and drives it as a user would. Stores are
// reset first, since a Shell loads Main.qml in its constructor and the QML starts working from
// whatever is stored then. Lookups go either through the object tree or through what is visible,
// and the input methods send synthetic events to the one window found at load. The environment
// checks compare variables to tell which keyring, if any, this process reaches.
Q_IMPORT_QML_PLUGIN(BrevenorPlugin)

namespace brevenor::test {

bool usesPrivateKeyring()
{
    // The variable must match the HOME in force, not merely be set, so a value inherited by a
    // process with another HOME does not count. Unset or empty gives false, even if HOME is empty
    // too.
    const QByteArray privateHome = qgetenv("BREVENOR_PRIVATE_KEYRING_HOME");
    return !privateHome.isEmpty() && privateHome == qgetenv("HOME");
}

bool runsWithoutKeyring()
{
    const QByteArray privateBus = qgetenv("BREVENOR_PRIVATE_SESSION_BUS");
    return !privateBus.isEmpty() && privateBus == qgetenv("DBUS_SESSION_BUS_ADDRESS");
}

void resetStores(const QString &accountServerUrl, const QString &backendUrl, const QString &themeMode)
{
    const auto store = openPreferenceStore();
    store->clear();
    store->setValue(QStringLiteral("central_api_url"), accountServerUrl);
    store->setValue(QStringLiteral("backend_url"), backendUrl);
    if (!themeMode.isEmpty())
        store->setValue(QStringLiteral("app_theme_mode"), themeMode);
    store->sync();
    // Must follow the writes above: storedTokenEntry() reads central_api_url back from the
    // preferences, so clearing earlier would aim at the entry of the previous server.
    if (!runsWithoutKeyring()) {
        await(KeyringTokenStore().clearToken(storedTokenEntry()));
        await(KeyringTokenStore().clearToken(QString::fromLatin1(token_entry::legacyName)));
    }
}

QString storedTokenEntry()
{
    const QString server = openPreferenceStore()->value(QStringLiteral("central_api_url")).toString();
    // The name depends on both the server and the profile folder, so a token stored for one server
    // is not found after central_api_url changes.
    return token_entry::name(server, SingleInstance::profileDigest(SingleInstance::preferenceFolder()));
}

void storeToken(const QString &token)
{
    await(KeyringTokenStore().saveToken(storedTokenEntry(), token));
}

void serveAccounts(FakeHttpServer &server, std::chrono::milliseconds delay)
{
    // The delay is captured by value because the handler runs after this function has returned. A
    // request that matches no branch keeps the 404.
    server.setHandler([delay](const RecordedRequest &request) {
        FakeReply reply = FakeReply::json(404, R"({"detail":"Not Found"})");
        if (request.method == "POST"
            && (request.path == QLatin1String("/api/v1/auth/login")
                || request.path == QLatin1String("/api/v1/auth/register")))
            reply = FakeReply::json(200, R"({"access_token":"token-1","token_type":"bearer"})");
        else if (request.method == "GET" && request.path == QLatin1String("/api/v1/auth/me"))
            reply = FakeReply::json(200, QByteArray(R"({"id":7,"email":")") + userEmail + R"("})");
        else if (request.method == "POST" && request.path == QLatin1String("/api/v1/usage/ping"))
            reply = FakeReply::json(200, "{}");
        reply.delay = delay;
        return reply;
    });
}

// prepare() runs while the argument of m_app is evaluated, so the environment is set before Qt
// reads it. It returns a reference because QGuiApplication keeps using argc for as long as it
// lives.
HeadlessTool::HeadlessTool(int &argc, char **argv) : m_app(prepare(argc), argv)
{
    installNetworkGuard();
}

int &HeadlessTool::prepare(int &argc)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    isolateUserDirectories();
    return argc;
}

bool HeadlessTool::canRun(const char *usage) const
{
    const QStringList arguments = QCoreApplication::arguments();
    // The program name counts as one, so a single argument makes two.
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: %s %s\n", qPrintable(arguments.value(0)), usage);
        return false;
    }
    if (!usesPrivateKeyring()) {
        std::fprintf(stderr, "run through tests/integration/run_with_keyring.sh: this stores a sign-in token\n");
        return false;
    }
    return true;
}

QString HeadlessTool::argument() const
{
    return QCoreApplication::arguments().value(1);
}

Shell::Shell()
{
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    brevenor::keepEngineOffline(m_engine);
    m_engine.load(QUrl(QStringLiteral("qrc:/Brevenor/Main.qml")));
    // load() returns nothing; a failed load shows as an empty root list, on which constFirst()
    // must not be called. A root that is no window casts to null and ends in the same qFatal, so
    // the other methods use m_window unchecked.
    if (!m_engine.rootObjects().isEmpty())
        m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().constFirst());
    if (!m_window)
        qFatal("Main.qml did not load into a window");
}

QObject *Shell::object(const QString &name) const
{
    return m_window->findChild<QObject *>(name);
}

QQuickItem *Shell::shown(const QString &name) const
{
    return firstShown(m_window->contentItem(), named(name));
}

bool Shell::isOpen(const QString &popupName) const
{
    const QObject *popup = object(popupName);
    // A name that matches no object reads as closed.
    return popup && popup->property("opened").toBool();
}

QObject *Shell::authProvider()
{
    return m_engine.singletonInstance<QObject *>(qmlTypeId("Brevenor", 1, 0, "AuthProvider"));
}

QObject *Shell::themeProvider()
{
    return m_engine.singletonInstance<QObject *>(qmlTypeId("Brevenor", 1, 0, "ThemeProvider"));
}

void Shell::click(QQuickItem *item) const
{
    if (!item) {
        // qFail records the failure but does not leave the function, hence the return.
        QTest::qFail("there is nothing to click", __FILE__, __LINE__);
        return;
    }
    // An item that has just appeared may not have its place yet: layouts position their items
    // when they are polished, and a click aimed before that lands on whatever lies there.
    if (!QQuickTest::qWaitForPolish(m_window)) {
        QTest::qFail("the window's layouts did not settle", __FILE__, __LINE__);
        return;
    }
    // Aims at the centre: an unscaled item of 100 by 40 at scene position (20, 10) is clicked at
    // (70, 30).
    clickAt(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

void Shell::clickAt(QPoint scenePoint) const
{
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, scenePoint);
}

void Shell::typeInto(QQuickItem *field, const QString &text) const
{
    if (!field) {
        QTest::qFail("there is no field to type into", __FILE__, __LINE__);
        return;
    }
    click(field);
    // One key event per character; a character outside the BMP is one event with both halves.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A letter followed by a surrogate pair has size 3: i = 0 sends one unit, i = 1 sends two,
        // and the extra step below moves i past the second half. A high surrogate at the very end
        // is sent alone.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, m_window, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}

void Shell::press(Qt::Key key, Qt::KeyboardModifiers modifiers) const
{
    QTest::keyClick(m_window, key, modifiers);
}

QImage Shell::grab() const
{
    return m_window->grabWindow();
}

} // namespace brevenor::test
