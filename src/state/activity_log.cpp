// SPDX-License-Identifier: MIT
#include "state/activity_log.h"

#include "records/activity_line.h"

#include <QDateTime>

#include <algorithm>

namespace brevenor {

ActivityLog::ActivityLog(std::shared_ptr<const Clock> clock, QObject *modelParent)
    : m_clock(std::move(clock)), m_model(new KeyedListModel(ActivityLine::staticMetaObject, modelParent))
{ }

void ActivityLog::add(const QString &message)
{
    const QString time = m_clock->now().toLocalTime().time().toString(Qt::ISODate);
    m_lines.prepend(time + QStringLiteral("  ") + message);
    ++m_logged;
    if (m_lines.size() > maxLines)
        m_lines.resize(maxLines);
}

void ActivityLog::clear()
{
    m_lines.clear();
    m_model->clear();
}

bool ActivityLog::publish()
{
    if (m_logged == m_published)
        return false;
    // Only the lines logged since the last publication are new, and the log kept at most
    // maxLines of them.
    const auto fresh = qsizetype(std::min<quint64>(m_logged - m_published, quint64(m_lines.size())));
    for (qsizetype i = fresh - 1; i >= 0; --i)
        m_model->prepend(ActivityLine{m_logged - quint64(i), m_lines.at(i)}, maxLines);
    m_published = m_logged;
    return true;
}

} // namespace brevenor
