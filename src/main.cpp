#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(BrevenorPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brevenor"));
    QCoreApplication::setApplicationName(QStringLiteral("brevenor"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Brevenor"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QQmlApplicationEngine engine;
    // The module lives in the program's resources under :/Brevenor; without this import path
    // `import Brevenor` would only resolve where a build tree happens to sit next to the program.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Brevenor/Main.qml")));
    return QGuiApplication::exec();
}
