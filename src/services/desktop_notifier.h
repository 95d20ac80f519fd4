// SPDX-License-Identifier: MIT
#pragma once

#include "services/desktop_notice.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace brevenor {

// Shows notices on the desktop through the freedesktop Notifications service on the session
// bus, so that a trader whose window is in the background learns what happened. Sending never
// blocks and never fails: without a bus or a notification service the first attempt says so
// once in the program's output, and every later one goes quietly unseen. Each notice is sent the
// moment it is handed over, whatever the service did with the ones before: a service that
// answers late or not at all delays nothing. Clicking one of our notices raises the window
// through activated().
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    // How long a notice that takes another's place waits for the service to give that one's
    // id. Past it, the notice shows as a new one, and the one it would have replaced goes as soon
    // as its id is known: news of a state that has ended is not left on the desktop.
    static constexpr std::chrono::milliseconds replaceWait{400};

    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    // A disabled notifier sends nothing; notices already shown stay and can still be clicked.
    void setEnabled(bool enabled) { m_enabled = enabled; }

    void notify(const DesktopNotice &notice);

    // The body as the desktop is given it: its first line only, cut short with an ellipsis when
    // long, and with the characters of the service's markup (& < >) escaped, so that any text,
    // an error from a server included, shows as written.
    static QString plainBody(const QString &text);

Q_SIGNALS:
    // The user clicked one of our notices: the window should come to the front.
    void activated();
    // The service answered the call that sent a notice of `kind`, with an id or an error. A
    // notice that would take that one's place waits for this, briefly.
    void answered(int kind);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    // One notice's call, made at once: notices never wait on one another, so a service that is
    // slow to answer, or never does, holds nothing back. `serial` orders notices as they were
    // handed over; `replaced` is the serial of the notice this one takes the place of, or 0.
    QCoro::Task<> send(DesktopNotice notice, quint64 serial, quint64 replaced);
    // The id the service gave the notice `serial` of `kind` while it still shows; 0 when it
    // does not, or when the service has not told it within replaceWait.
    QCoro::Task<uint> idOf(int kind, quint64 serial);
    void reportUnavailable(const QString &why);

    struct Shown
    {
        uint id = 0;
        quint64 serial = 0;
    };

    QDBusConnection m_bus;
    quint64 m_serial = 0;
    // The serial of the latest notice of each kind handed over.
    QHash<int, quint64> m_handedOver;
    // The serials of the notices whose call the service has not answered yet.
    QSet<quint64> m_onItsWay;
    // Notices still on their way whose place a later notice took without their id: each goes
    // as soon as the service gives it.
    QSet<quint64> m_toClose;
    // The ids the service gave our notices; the service tells every client of every click.
    QSet<uint> m_shown;
    // The last notice of each kind, while it shows.
    QHash<int, Shown> m_lastOfKind;
    bool m_enabled = true;
    bool m_reportedUnavailable = false;
};

} // namespace brevenor
