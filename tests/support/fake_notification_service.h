// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace brevenor::test {

// One Notify call as the desktop's notification service received it.
struct NotifyCall
{
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
    // The id the service answered with.
    uint id = 0;
};

// A stand-in for the desktop's notification service: it owns org.freedesktop.Notifications on
// the session bus, over a connection of its own so that calls from this process really cross
// the bus, records every Notify call, and emits ActionInvoked when a test clicks a notice. Use it
// only on a private bus (tests/integration/run_with_session_bus.sh).
class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    FakeNotificationService();
    ~FakeNotificationService() override;

    // Whether it owns the service name; a test checks it first.
    bool isRegistered() const { return m_registered; }
    const QList<NotifyCall> &calls() const { return m_calls; }

    // What a click on the notice, or on one of its buttons, makes the service emit.
    void invokeAction(uint id, const QString &actionKey);
    // What the service emits when a notice goes; reason 2 is "dismissed by the user".
    void close(uint id, uint reason = 2);

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    QStringList GetCapabilities() const;
    void CloseNotification(uint id);

private:
    void emitSignal(const QString &name, const QList<QVariant> &arguments);

    QDBusConnection m_bus;
    bool m_registered = false;
    QList<NotifyCall> m_calls;
    uint m_lastId = 0;
};

} // namespace brevenor::test
