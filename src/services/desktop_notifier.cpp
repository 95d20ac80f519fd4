// SPDX-License-Identifier: MIT
#include "services/desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QtDebug>

#include <qcoro/qcorodbuspendingcall.h>

namespace brevenor {
namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// The desktop entry's id is also the icon's name, so the notice shows the program's own icon and
// the desktop can group it with the program's window.
const QString appId = QStringLiteral(BREVENOR_APP_ID);
// The action that clicking the notice itself invokes.
const QString defaultAction = QStringLiteral("default");
// The service picks how long a notice stays.
constexpr int serverDefaultTimeout = -1;

} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject *parent) : QObject(parent), m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

void DesktopNotifier::notify(const QString &title, const QString &body)
{
    if (!m_enabled)
        return;
    if (!m_bus.isConnected()) {
        reportUnavailable(QStringLiteral("there is no session bus"));
        return;
    }
    // Handles its own failures: nobody waits for a notice.
    send(title, body);
}

QCoro::Task<> DesktopNotifier::send(QString title, QString body)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    call << QStringLiteral("Brevenor") << uint(0) << appId << title << body
         << QStringList{defaultAction, QStringLiteral("Show Brevenor")}
         << QVariantMap{{QStringLiteral("desktop-entry"), appId}} << serverDefaultTimeout;
    const QPointer<DesktopNotifier> self(this);
    const QDBusMessage reply = co_await m_bus.asyncCall(call);
    if (!self)
        co_return;
    if (reply.type() == QDBusMessage::ErrorMessage) {
        reportUnavailable(reply.errorMessage());
        co_return;
    }
    const QList<QVariant> arguments = reply.arguments();
    if (!arguments.isEmpty())
        m_shown.insert(arguments.constFirst().toUInt());
}

void DesktopNotifier::reportUnavailable(const QString &why)
{
    // Once per run: a desktop without notifications stays that way, and each refresh would
    // otherwise repeat the line.
    if (m_reportedUnavailable)
        return;
    m_reportedUnavailable = true;
    qWarning().noquote() << "Desktop notifications are not shown:" << why;
}

void DesktopNotifier::onActionInvoked(uint id, const QString &actionKey)
{
    if (actionKey == defaultAction && m_shown.contains(id))
        Q_EMIT activated();
}

void DesktopNotifier::onNotificationClosed(uint id, uint)
{
    m_shown.remove(id);
}

} // namespace brevenor
