// SPDX-License-Identifier: MIT
#include "services/desktop_notifier.h"
#include "services/offline_network.h"
#include "services/quit_on_signal.h"
#include "services/single_instance.h"
#include "state/holder_wiring.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(BrevenorPlugin)

namespace {

// Brings the window back, also from minimised, when the user asks for it from outside: a click
// on one of our notices, or starting the program again.
void bringToFront(const QQmlApplicationEngine &engine)
{
    auto *window = qobject_cast<QWindow *>(engine.rootObjects().value(0));
    if (!window)
        return;
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brevenor"));
    QCoreApplication::setApplicationName(QStringLiteral("brevenor"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Brevenor"));
    // Decided before anything of the client exists: a second start of the same profile reads
    // no keyring, sends no request and shows no window, it only hands over and ends. A start
    // that could not reach the running client has not done what it was asked: it says why on
    // stderr and ends with a failure, so a launcher or script can tell it from a hand-over.
    brevenor::SingleInstance instance;
    switch (instance.claim()) {
    case brevenor::SingleInstance::Claim::First:
        break;
    case brevenor::SingleInstance::Claim::HandedOver:
        return 0;
    case brevenor::SingleInstance::Claim::Unreachable:
        return 1;
    }
    // The desktop entry, its icon and the metainfo share this id; with it the shell matches the
    // running window to the menu entry and shows the same icon in the task bar. The compiled-in
    // copy covers a program that runs from its build tree, where no icon theme has it.
    QGuiApplication::setDesktopFileName(QStringLiteral(BREVENOR_APP_ID));
    QIcon compiledIn;
    for (const QFileInfo &png : QDir(QStringLiteral(":/icons")).entryInfoList())
        compiledIn.addFile(png.filePath());
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(BREVENOR_APP_ID), compiledIn));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const brevenor::QuitOnSignal quitOnSignal;
    // Made before the engine, so that it outlives every holder that reports to it.
    brevenor::DesktopNotifier notifier;

    QQmlApplicationEngine engine;
    brevenor::holder_wiring::attachNotifier(engine, &notifier);
    QObject::connect(&notifier, &brevenor::DesktopNotifier::activated, &engine, [&engine] { bringToFront(engine); });
    QObject::connect(&instance, &brevenor::SingleInstance::activated, &engine, [&engine] { bringToFront(engine); });
    // The module lives in the program's resources under :/Brevenor; without this import path
    // `import Brevenor` would only resolve where a build tree happens to sit next to the program.
    engine.addImportPath(QStringLiteral("qrc:/"));
    brevenor::keepEngineOffline(engine);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Brevenor/Main.qml")));
    return QGuiApplication::exec();
}
