// SPDX-License-Identifier: MIT
#include "services/desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>
#include <QtDebug>

#include <qcoro/qcorodbuspendingcall.h>
#include <qcoro/qcorosignal.h>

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
// A notice is read at a glance: an error text with a stack of detail is cut to a sentence or two.
constexpr qsizetype maxBodyLength = 200;
const QRegularExpression lineBreak(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));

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

void DesktopNotifier::notify(const DesktopNotice &notice)
{
    if (!m_enabled)
        return;
    if (!m_bus.isConnected()) {
        reportUnavailable(QStringLiteral("there is no session bus"));
        return;
    }
    const quint64 serial = ++m_serial;
    m_handedOver.insert(notice.kind, serial);
    const quint64 replaced = notice.replaces ? m_handedOver.value(*notice.replaces) : 0;
    // Handles its own failures: nobody waits for a notice.
    send(notice, serial, replaced);
}

QString DesktopNotifier::plainBody(const QString &text)
{
    QString line = text.trimmed();
    const qsizetype lineEnd = line.indexOf(lineBreak);
    if (lineEnd >= 0)
        line.truncate(lineEnd);
    if (line.size() > maxBodyLength) {
        // Room for the ellipsis, and never half of a character that takes two UTF-16 units.
        qsizetype keep = maxBodyLength - 1;
        if (line.at(keep - 1).isHighSurrogate())
            --keep;
        line.truncate(keep);
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        line += QChar(0x2026);
    }
    // Escaped last, so that the cut counts the characters the user reads, and never falls
    // inside an entity.
    line.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    line.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    line.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return line;
}

QCoro::Task<uint> DesktopNotifier::idOf(int kind, quint64 serial)
{
    const QPointer<DesktopNotifier> self(this);
    const QDeadlineTimer deadline(replaceWait);
    // The notice to replace was sent a moment ago: its id is worth a short wait, and no more.
    while (m_onItsWay.contains(serial) && !deadline.hasExpired()) {
        co_await qCoro(this, &DesktopNotifier::answered, std::chrono::milliseconds(deadline.remainingTime()));
        if (!self)
            co_return 0u;
    }
    const Shown last = m_lastOfKind.value(kind);
    co_return last.serial == serial ? last.id : 0u;
}

QCoro::Task<> DesktopNotifier::send(DesktopNotice notice, quint64 serial, quint64 replaced)
{
    const QPointer<DesktopNotifier> self(this);
    uint replaces = 0;
    if (replaced != 0) {
        replaces = co_await idOf(*notice.replaces, replaced);
        if (!self)
            co_return;
        // What this notice tells ended while it waited: the backend it says is back was lost
        // again. It is not sent late.
        if (m_handedOver.value(*notice.replaces) > serial)
            co_return;
        // The notice to replace is still on its way: it goes once its id is known.
        if (replaces == 0 && m_onItsWay.contains(replaced))
            m_toClose.insert(replaced);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    call << QStringLiteral("Brevenor") << replaces << appId << notice.title << plainBody(notice.body)
         << QStringList{defaultAction, QStringLiteral("Show Brevenor")}
         << QVariantMap{{QStringLiteral("desktop-entry"), appId},
                        {QStringLiteral("urgency"), QVariant::fromValue(uchar(notice.urgency))}}
         << serverDefaultTimeout;
    m_onItsWay.insert(serial);
    const QDBusMessage reply = co_await m_bus.asyncCall(call);
    if (!self)
        co_return;
    m_onItsWay.remove(serial);
    const bool superseded = m_toClose.remove(serial);
    if (reply.type() == QDBusMessage::ErrorMessage)
        reportUnavailable(reply.errorMessage());
    const QList<QVariant> arguments = reply.arguments();
    if (reply.type() == QDBusMessage::ReplyMessage && !arguments.isEmpty()) {
        const uint id = arguments.constFirst().toUInt();
        if (replaces != 0) {
            // The replaced notice is gone, though the service says nothing of it.
            m_shown.remove(replaces);
            m_lastOfKind.removeIf([replaces](const auto &entry) { return entry.value().id == replaces; });
        }
        if (superseded) {
            // A later notice was to take this one's place but could not wait for its id: what this
            // one tells has ended, so it goes rather than stay on the desktop beside the news that
            // ended it.
            QDBusMessage close =
                QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("CloseNotification"));
            close << id;
            m_bus.send(close);
        } else {
            m_shown.insert(id);
            if (m_lastOfKind.value(notice.kind).serial < serial)
                m_lastOfKind.insert(notice.kind, Shown{id, serial});
        }
    }
    Q_EMIT answered(notice.kind);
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
    // A later notice cannot take the place of one the user has dismissed; it shows as new.
    m_lastOfKind.removeIf([id](const auto &entry) { return entry.value().id == id; });
}

} // namespace brevenor
