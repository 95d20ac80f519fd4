// SPDX-License-Identifier: MIT
#pragma once

#include "models/keyed_list_model.h"
#include "services/clock.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace brevenor {

// What the trading holder did, newest line first, each as "HH:mm:ss  message" in local time.
// The lines and their model keep the newest maxLines; the model learns of new lines only when
// publish() is called, so a burst of lines reaches the views at once.
class ActivityLog
{
public:
    static constexpr int maxLines = 200;

    // The model is owned by `modelParent`.
    ActivityLog(std::shared_ptr<const Clock> clock, QObject *modelParent);

    void add(const QString &message);
    // Forgets every line, in the model too.
    void clear();
    // Brings the model up to date; true when it had lines to take.
    bool publish();

    const QStringList &lines() const { return m_lines; }
    KeyedListModel *model() const { return m_model; }

private:
    std::shared_ptr<const Clock> m_clock;
    QStringList m_lines;
    // Counts the lines ever logged and those the model has, so that it learns how many are new.
    quint64 m_logged = 0;
    quint64 m_published = 0;
    KeyedListModel *m_model;
};

} // namespace brevenor
