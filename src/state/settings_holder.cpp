// SPDX-License-Identifier: MIT
#include "state/settings_holder.h"

#include <QPointer>

namespace brevenor {

QCoro::Task<> SettingsHolder::load()
{
    if (m_ready)
        co_return;
    const QPointer<SettingsHolder> self(this);
    AppSettings loaded = co_await m_service.load();
    // Another load or a save may have come first; what it put in force stays.
    if (!self || m_ready)
        co_return;
    m_settings = std::move(loaded);
    m_ready = true;
    Q_EMIT changed();
}

QCoro::Task<> SettingsHolder::save(AppSettings settings)
{
    m_settings = settings;
    const QPointer<SettingsHolder> self(this);
    co_await m_service.save(std::move(settings));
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
