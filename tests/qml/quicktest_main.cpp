// Qt Quick Test entry for the control kit's own contracts (tests/qml/controls/tst_*.qml),
// against the real module.
#include "support/network_guard.h"
#include "support/test_main.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(BrevenorPlugin)

class ControlsSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        brevenor::test::isolateUserDirectories();
        brevenor::test::installNetworkGuard();
    }

    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/")); }
};

QUICK_TEST_MAIN_WITH_SETUP(controls, ControlsSetup)
#include "controls_main.moc"
