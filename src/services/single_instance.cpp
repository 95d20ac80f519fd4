// SPDX-License-Identifier: MIT
#include "services/single_instance.h"

#include "services/preference_store.h"

#include <QCryptographicHash>
#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QVariantList>
#include <QVariantMap>
#include <QtDebug>

#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace brevenor {
namespace {

const QString appId = QStringLiteral(BREVENOR_APP_ID);
const QString applicationInterface = QStringLiteral("org.freedesktop.Application");
// Not the preference file's own lock (brevenor.ini.lock), which is taken only while writing.
const QString lockName = QStringLiteral("instance.lock");
// The key under which a launcher passes its Wayland activation token.
const QString activationTokenKey = QStringLiteral("activation-token");
// The holder takes its lock a moment before it owns its bus name; a start in that moment
// waits for the name, until the lock is this old.
constexpr qint64 nameWaitMs = 3000;
constexpr int nameRetryMs = 100;
// A client busy with a long frame still answers well within this.
constexpr int callTimeoutMs = 5000;

QString canonical(const QString &folder)
{
    const QFileInfo info(folder);
    const QString path = info.canonicalFilePath();
    return path.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : path;
}

// Where the preferences live when nothing chooses otherwise. The account's home from the user
// database, not $HOME: a script that sets HOME for a throw-away profile shares the session bus
// with the user's own client, and must not claim the name the desktop knows the program by.
QString standardFolder()
{
    const passwd *account = ::getpwuid(::getuid());
    const QString home = account && account->pw_dir ? QFile::decodeName(account->pw_dir) : QDir::homePath();
    return home + QStringLiteral("/.config/brevenor");
}

bool nobodyOwns(const QDBusMessage &reply)
{
    return reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

} // namespace

// The freedesktop Application interface. Brevenor opens no files and exports no actions, so
// Open and ActivateAction only bring the window forward, as Activate does.
class ApplicationAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationAdaptor(SingleInstance *instance) : QDBusAbstractAdaptor(instance), m_instance(instance) { }

public Q_SLOTS:
    void Activate(const QVariantMap &platformData) { m_instance->activate(platformData); }
    void Open(const QStringList &, const QVariantMap &platformData) { m_instance->activate(platformData); }
    void ActivateAction(const QString &, const QVariantList &, const QVariantMap &platformData)
    {
        m_instance->activate(platformData);
    }

private:
    SingleInstance *m_instance;
};

SingleInstance::SingleInstance(QString profileFolder, QDBusConnection bus, QObject *parent)
    : QObject(parent),
      m_folder(std::move(profileFolder)),
      m_bus(std::move(bus)),
      m_lock(QDir(m_folder).filePath(lockName))
{
    new ApplicationAdaptor(this);
    // A client may run for weeks, so its lock never gets too old to be taken over; a crashed
    // client's lock is recognised by its process being gone.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_published) {
        m_bus.unregisterService(m_busName);
        m_bus.unregisterObject(objectPath(m_busName));
    }
}

SingleInstance::Claim SingleInstance::claim()
{
    QDir().mkpath(m_folder);
    m_busName = busName(m_folder);
    if (m_lock.tryLock(0)) {
        if (m_bus.isConnected() && !publish())
            qWarning().noquote() << "Brevenor could not take the name" << m_busName << "on the session bus;"
                                 << "starting it again will not bring this window to the front";
        return Claim::First;
    }
    if (m_lock.error() == QLockFile::LockFailedError)
        return reachRunning();
    // No lock can be made in the folder (read-only, full): the bus name alone decides, which
    // still keeps one client per profile within this bus session.
    qWarning().noquote() << "Cannot lock the profile in" << m_folder << "so only this session bus is checked for"
                         << "another Brevenor";
    if (!m_bus.isConnected() || publish())
        return Claim::First;
    return reachRunning();
}

QString SingleInstance::preferenceFolder()
{
    return QFileInfo(openPreferenceStore()->fileName()).absolutePath();
}

QString SingleInstance::profileDigest(const QString &profileFolder)
{
    const QByteArray digest = QCryptographicHash::hash(canonical(profileFolder).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.left(8).toHex());
}

QString SingleInstance::busName(const QString &profileFolder)
{
    if (canonical(profileFolder) == canonical(standardFolder()))
        return appId;
    // A name element must not start with a digit, hence the word before the hash.
    return appId + QStringLiteral(".Profile_") + profileDigest(profileFolder);
}

QString SingleInstance::objectPath(const QString &busName)
{
    return QLatin1Char('/') + QString(busName).replace(QLatin1Char('.'), QLatin1Char('/'));
}

bool SingleInstance::publish()
{
    const QString path = objectPath(m_busName);
    if (!m_bus.registerObject(path, this, QDBusConnection::ExportAdaptors))
        return false;
    if (!m_bus.registerService(m_busName)) {
        m_bus.unregisterObject(path);
        return false;
    }
    m_published = true;
    return true;
}

SingleInstance::Claim SingleInstance::reachRunning()
{
    if (!m_bus.isConnected()) {
        qWarning().noquote() << "Brevenor is already running with this profile; without a session bus it cannot be"
                             << "brought to the front.";
        return Claim::Unreachable;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(m_busName, objectPath(m_busName), applicationInterface,
                                                       QStringLiteral("Activate"));
    QVariantMap platformData;
    // A compositor that prevents focus stealing lets the running client take the focus only
    // with the token of the launch that asked for it.
    const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    if (!token.isEmpty())
        platformData.insert(activationTokenKey, token);
    call << platformData;
    // A holder that locked long ago and still has no name here is on another bus (another
    // login, or started without one): no point in waiting for it.
    const qint64 lockAge = QFileInfo(m_lock.fileName()).lastModified().msecsTo(QDateTime::currentDateTime());
    const QDeadlineTimer nameDeadline(std::clamp(nameWaitMs - lockAge, qint64(0), nameWaitMs));
    for (;;) {
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return Claim::HandedOver;
        if (!nobodyOwns(reply)) {
            qWarning().noquote() << "Brevenor is already running with this profile, but it could not be brought to"
                                 << "the front:" << reply.errorMessage();
            return Claim::Unreachable;
        }
        if (nameDeadline.hasExpired()) {
            qWarning().noquote() << "Brevenor is already running with this profile, but not on this session bus, so"
                                 << "it cannot be brought to the front.";
            return Claim::Unreachable;
        }
        QThread::msleep(nameRetryMs);
    }
}

void SingleInstance::activate(const QVariantMap &platformData)
{
    // Qt's Wayland plugin spends this token on the window's next activation request.
    const QString token = platformData.value(activationTokenKey).toString();
    if (!token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    Q_EMIT activated();
}

} // namespace brevenor

#include "single_instance.moc"
