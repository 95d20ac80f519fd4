// SPDX-License-Identifier: MIT
// The smallest Qt Quick program built from the same packages as the client: the baseline that
// bench/idle_cpu.sh compares the client's idle cost with. With the argument "spinning" it shows
// one turning ring.
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    const bool spinning = QCoreApplication::arguments().contains(QStringLiteral("spinning"));
    engine.setInitialProperties({{QStringLiteral("spinning"), spinning}});
    engine.load(QUrl(QStringLiteral("qrc:/minimal_window/main.qml")));
    return QGuiApplication::exec();
}
