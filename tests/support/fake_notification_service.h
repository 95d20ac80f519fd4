// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <optional>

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
    // The id the service answered with, or will answer with.
    uint id = 0;
    // When the call arrived, on the service's own clock (elapsed()).
    qint64 arrivedAtMs = 0;
};

// A stand-in for the desktop's notification service: it owns org.freedesktop.Notifications on
// the session bus, over a connection of its own so that calls from this process really cross
// the bus, records every Notify call, and emits ActionInvoked when a test clicks a notice. Use it
// only on a private bus (tests/integration/run_with_session_bus.sh).
class FakeNotificationService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    FakeNotificationService();
    ~FakeNotificationService() override;

    // Whether it owns the service name; a test checks it first.
    bool isRegistered() const { return m_registered; }
    const QList<NotifyCall> &calls() const { return m_calls; }
    // The ids that CloseNotification was called with, in order.
    const QList<uint> &closeCalls() const { return m_closeCalls; }
    // Milliseconds since the service was made: the clock of NotifyCall::arrivedAtMs.
    qint64 elapsed() const { return m_clock.elapsed(); }

    // How long the service takes to answer a Notify call; none: it never answers, as a
    // notification daemon that hangs. The call is recorded on arrival either way.
    void setAnswerDelay(std::optional<std::chrono::milliseconds> delay) { m_answerDelay = delay; }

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
    QList<uint> m_closeCalls;
    QElapsedTimer m_clock;
    std::optional<std::chrono::milliseconds> m_answerDelay = std::chrono::milliseconds(0);
    uint m_lastId = 0;
};

} // namespace brevenor::test
