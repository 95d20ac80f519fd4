// SPDX-License-Identifier: MIT
#include "state/settings_holder.h"

#include <QPointer>

#include <utility>

namespace brevenor {

QCoro::Task<> SettingsHolder::load()
{
    if (m_ready)
        co_return;
    const QPointer<SettingsHolder> self(this);
    LoadedSettings loaded = co_await m_service.loadReporting();
    // Another load or a save may have come first; what it put in force stays.
    if (!self || m_ready)
        co_return;
    m_settings = std::move(loaded.settings);
    m_ready = true;
    m_loadProblems = std::move(loaded.problems);
    if (!m_loadProblems.isEmpty())
        Q_EMIT loadProblemsFound(m_loadProblems);
    Q_EMIT changed();
}

QCoro::Task<> SettingsHolder::save(AppSettings settings)
{
    const AppSettings before = std::exchange(m_settings, settings);
    const QPointer<SettingsHolder> self(this);
    try {
        co_await m_service.save(std::move(settings));
    } catch (...) {
        // Nothing was stored, so nothing changes: what is in force is what the next start loads.
        if (self)
            m_settings = before;
        throw;
    }
    if (!self)
        co_return;
    Q_EMIT changed();
    Q_EMIT saved();
}

QCoro::Task<> SettingsHolder::saveChanges(AppSettingsChanges changes)
{
    apply(m_settings.copyWith(changes));
    co_await m_service.saveChanges(std::move(changes));
}

bool SettingsHolder::apply(const AppSettings &settings)
{
    if (settings == m_settings)
        return false;
    m_settings = settings;
    Q_EMIT changed();
    return true;
}

} // namespace brevenor
