// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QtGlobal>

namespace brevenor {

// Made before a co_await: tells afterwards whether its holder still exists and whether the
// session it was made in still runs, which the holder tracks by counting the sessions ended.
class SessionGuard
{
public:
    SessionGuard(const QObject *holder, const quint64 &sessionsEnded)
        : m_holder(holder), m_sessionsEnded(&sessionsEnded), m_session(sessionsEnded)
    { }

    bool holderAlive() const { return !m_holder.isNull(); }
    // The counter is read only while the holder that owns it exists.
    bool alive() const { return holderAlive() && *m_sessionsEnded == m_session; }
    explicit operator bool() const { return alive(); }

private:
    QPointer<const QObject> m_holder;
    const quint64 *m_sessionsEnded;
    quint64 m_session;
};

} // namespace brevenor
