// SPDX-License-Identifier: MIT
// Qt Quick Test entry for the contracts of our QML views that need no running holders: the
// control kit (tests/qml/controls) and the trading panels and dialogs (tests/qml/panels), each
// run against the real module.
#include "services/offline_network.h"
#include "support/network_guard.h"
#include "support/test_main.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(BrevenorPlugin)

class QuickTestSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        brevenor::test::isolateUserDirectories();
        brevenor::test::installNetworkGuard();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        brevenor::keepEngineOffline(*engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(brevenor_views, QuickTestSetup)
#include "quicktest_main.moc"
