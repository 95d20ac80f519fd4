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

namespace brevenor {

// Shows notices on the desktop through the freedesktop Notifications service on the session
// bus, so that a trader whose window is in the background learns what happened. Sending never
// blocks and never fails: without a bus or a notification service the first attempt says so
// once in the program's output, and every later one goes quietly unseen. Clicking one of our
// notices raises the window through activated().
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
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

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    QCoro::Task<> sendQueued();
    void reportUnavailable(const QString &why);

    QDBusConnection m_bus;
    // Sent one at a time, each after the service has answered the one before: a notice that
    // replaces another needs the id the service gave that one.
    QList<DesktopNotice> m_queue;
    bool m_sending = false;
    // The ids the service gave our notices; the service tells every client of every click.
    QSet<uint> m_shown;
    // The id of the last notice of each kind, while it shows.
    QHash<int, uint> m_lastOfKind;
    bool m_enabled = true;
    bool m_reportedUnavailable = false;
};

} // namespace brevenor
