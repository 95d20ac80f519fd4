// SPDX-License-Identifier: MIT
#include "support/fake_notification_service.h"

#include <QDBusMessage>
#include <QTimer>

namespace brevenor::test {
namespace {

// Exports this object's slots on the session bus and serves calls as the event loop delivers them.
// Notify records a call first and then answers at once, later or not at all; signals are built by
// hand and sent over the same connection. Qt keeps that connection under a process-wide name, so a
// second live instance would share it and fail to register at the same path.
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString connectionName = QStringLiteral("brevenor-fake-notifications");

} // namespace

FakeNotificationService::FakeNotificationService()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
    m_clock.start();
    // The object is registered before the name, so a client that sees the name appear already
    // finds the object behind it.
    m_registered = m_bus.isConnected() && m_bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots)
        && m_bus.registerService(serviceName);
}

FakeNotificationService::~FakeNotificationService()
{
    if (m_bus.isConnected()) {
        m_bus.unregisterService(serviceName);
        m_bus.unregisterObject(objectPath);
    }
    QDBusConnection::disconnectFromBus(connectionName);
}

uint FakeNotificationService::Notify(const QString &appName, uint replacesId, const QString &appIcon,
                                     const QString &summary, const QString &body, const QStringList &actions,
                                     const QVariantMap &hints, int expireTimeout)
{
    // A replacement keeps its id and does not advance the counter: calls replacing 0, 0 and 1 get
    // ids 1, 2 and 1.
    const uint id = replacesId != 0 ? replacesId : ++m_lastId;
    m_calls.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, id, elapsed()});
    if (m_answerDelay && m_answerDelay->count() == 0)
        return id;
    // Answered later, or never: what is returned here is not sent.
    setDelayedReply(true);
    if (m_answerDelay) {
        // message() is valid only while the slot runs, so the reply is built now and just sent
        // later.
        const QDBusMessage reply = message().createReply(QVariant::fromValue(id));
        QTimer::singleShot(*m_answerDelay, this, [this, reply] { m_bus.send(reply); });
    }
    return 0;
}

QStringList FakeNotificationService::GetCapabilities() const
{
    return {QStringLiteral("actions"), QStringLiteral("body")};
}

void FakeNotificationService::CloseNotification(uint id)
{
    m_closeCalls.append(id);
    // Passes 3 instead of the default 2, so a listener can tell this from a user's dismissal.
    // Unknown ids are signalled too.
    close(id, 3);
}

void FakeNotificationService::invokeAction(uint id, const QString &actionKey)
{
    emitSignal(QStringLiteral("ActionInvoked"), {id, actionKey});
}

void FakeNotificationService::close(uint id, uint reason)
{
    emitSignal(QStringLiteral("NotificationClosed"), {id, reason});
}

void FakeNotificationService::emitSignal(const QString &name, const QList<QVariant> &arguments)
{
    // The interface has the same text as the service name, so one constant serves for both.
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, serviceName, name);
    signal.setArguments(arguments);
    m_bus.send(signal);
}

} // namespace brevenor::test
