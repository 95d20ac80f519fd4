// The smallest Qt Quick program built from the same packages as the client: the baseline that
// bench/idle_cpu.sh compares the client's idle cost with.
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/minimal_window/main.qml")));
    return QGuiApplication::exec();
}
