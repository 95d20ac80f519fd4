// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace brevenor {

// Keeps one client per profile. A profile is the folder the preferences live in (what
// XDG_CONFIG_HOME selects), and the first client to start with it holds a lock file there. A
// later start finds the lock held, asks the running client over the session bus to show its
// window (org.freedesktop.Application.Activate, as desktop programs do) and ends; without a bus
// it can only say so.
//
// The lock decides, not the bus: a profile may be used from two bus sessions at once (a second
// login, a terminal without a session), and only the folder itself is common to them. The bus
// is just the way to reach the holder, under a name of the profile's own: the app id for the
// user's standard profile, which is what the desktop looks for, and the app id with a hash of
// the folder for any other, so that throw-away profiles (the demo, the tests) sharing a bus
// with the user's client are clients of their own.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Claim {
        // This process is the profile's client.
        First,
        // The running client was asked to show its window.
        HandedOver,
        // A client runs, but could not be reached; the reason went to stderr.
        Unreachable,
    };
    Q_ENUM(Claim)

    explicit SingleInstance(QString profileFolder = preferenceFolder(),
                            QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~SingleInstance() override;

    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // Decides once, before anything of the client is made. Blocks for at most a few seconds
    // when a running client is slow to answer.
    Claim claim();

    // The folder of the preference store.
    static QString preferenceFolder();
    // A short name of a profile folder that stays the same however the folder is written: the
    // start of a hash of its canonical path, in hex. Keys things that belong to one profile.
    static QString profileDigest(const QString &profileFolder);
    // The bus name a client of this profile owns.
    static QString busName(const QString &profileFolder);
    // The object path of the Application interface for a bus name.
    static QString objectPath(const QString &busName);

Q_SIGNALS:
    // A later start asked for the window: it should come to the front.
    void activated();

private:
    friend class ApplicationAdaptor;
    void activate(const QVariantMap &platformData);
    bool publish();
    Claim reachRunning();

    QString m_folder;
    QString m_busName;
    QDBusConnection m_bus;
    QLockFile m_lock;
    bool m_published = false;
};

} // namespace brevenor
