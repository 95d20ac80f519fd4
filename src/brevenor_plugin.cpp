// SPDX-License-Identifier: MIT
// The QML module's plugin. Besides registering the module's types it sets up what every engine
// that loads the module needs before the first view shows: the module's accessible interfaces.
#include "items/accessible_factory.h"

#include <QtQml/qqmlextensionplugin.h>

extern void qml_register_types_Brevenor();
Q_GHS_KEEP_REFERENCE(qml_register_types_Brevenor)

class BrevenorPlugin : public QQmlEngineExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlEngineExtensionInterface_iid)

public:
    explicit BrevenorPlugin(QObject *parent = nullptr) : QQmlEngineExtensionPlugin(parent)
    {
        volatile auto registration = &qml_register_types_Brevenor;
        Q_UNUSED(registration)
    }

    void initializeEngine(QQmlEngine *, const char *) override { brevenor::installAccessibleInterfaces(); }
};

#include "brevenor_plugin.moc"
