// SPDX-License-Identifier: MIT
#pragma once

#include "records/app_settings.h"
#include "services/settings_service.h"

#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace brevenor {

// The settings in force: the defaults until load() has read the stored ones, then whatever a
// save or an in-memory change made them. Every holder that acts on a setting follows changed().
class SettingsHolder : public QObject
{
    Q_OBJECT

public:
    explicit SettingsHolder(QObject *parent = nullptr) : QObject(parent) { }

    const AppSettings &settings() const { return m_settings; }
    // False until the stored settings are in.
    bool ready() const { return m_ready; }
    // What the load found wrong with the store, one sentence each for the user; empty when
    // nothing was (SettingsService::loadReporting).
    const QStringList &loadProblems() const { return m_loadProblems; }

    // Reads the stored settings once; a call after they are in, or after a save, changes nothing.
    QCoro::Task<> load();
    // Puts `settings` in force and stores them; changed() and then saved() follow the store. A
    // store that cannot be written raises PreferenceStoreError and leaves the settings in force
    // as they were.
    QCoro::Task<> save(AppSettings settings);
    // Puts `changes` in force at once and then stores the settings they give, and only those:
    // every other setting keeps its value in force and in the store. changed() follows at
    // once; saved() does not, as nothing that a save acts on was saved.
    QCoro::Task<> saveChanges(AppSettingsChanges changes);
    // Puts `settings` in force for this run without storing them. Gives whether they differ from
    // what was in force, which is when changed() follows.
    bool apply(const AppSettings &settings);

Q_SIGNALS:
    // The settings in force or their readiness changed.
    void changed();
    // A save has stored the settings in force.
    void saved();
    // The load found the store in a bad way: loadProblems() says how. Before changed().
    void loadProblemsFound(const QStringList &problems);

private:
    SettingsService m_service;
    AppSettings m_settings = AppSettings::defaults;
    bool m_ready = false;
    QStringList m_loadProblems;
};

} // namespace brevenor
