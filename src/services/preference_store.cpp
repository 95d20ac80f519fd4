// SPDX-License-Identifier: MIT
#include "services/preference_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace brevenor {
namespace {

// Why `fileName` cannot be written, found as QSettings finds it: an existing file must open for
// reading and writing, and its folder must take new files, as the store writes a new copy and a
// lock file beside it. Empty when it can be written.
QString whyNotWritable(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (info.exists() || info.isSymLink()) {
        if (info.isDir())
            return QStringLiteral("it is a folder, not a file");
        QFile file(fileName);
        if (!file.open(QIODevice::ReadWrite))
            return file.errorString();
    }
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("its folder %1 could not be made").arg(folder);
    QTemporaryFile probe(fileName);
    return probe.open() ? QString() : probe.errorString();
}

[[noreturn]] void raiseNotWritable(const QString &fileName, const QString &why)
{
    throw PreferenceStoreError(
        QStringLiteral("the preference store %1 could not be written: %2").arg(fileName, why).toStdString());
}

// Text that QSettings wrote is UTF-8 without a NUL byte; random bytes almost never are.
bool looksLikeText(const QByteArray &bytes)
{
    if (bytes.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

// A name beside the file that no other file has yet.
QString asideName(const QString &fileName)
{
    const QString base = fileName + QStringLiteral(".damaged-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int count = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++count)
        name = base + QLatin1Char('-') + QString::number(count);
    return name;
}

} // namespace

std::unique_ptr<QSettings> openPreferenceStore()
{
    // A fixed name rather than the application's, so the library, its tests and the program
    // all read the same per-user file (~/.config/brevenor/brevenor.ini on Linux).
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("brevenor"),
                                       QStringLiteral("brevenor"));
}

void checkWritable(const QSettings &store)
{
    const QString why = whyNotWritable(store.fileName());
    if (!why.isEmpty())
        raiseNotWritable(store.fileName(), why);
}

void syncOrThrow(QSettings &store)
{
    store.sync();
    if (store.status() != QSettings::AccessError)
        return;
    // QSettings tells that the write failed, not why; the file as it is now tells the cause.
    const QString why = whyNotWritable(store.fileName());
    raiseNotWritable(store.fileName(), why.isEmpty() ? QStringLiteral("the file could not be replaced") : why);
}

std::optional<QString> setAsideUnusablePreferenceFile()
{
    const QString fileName = openPreferenceStore()->fileName();
    const QFileInfo info(fileName);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    QString problem;
    if (info.isDir()) {
        problem = QStringLiteral("could not be read (it is a folder, not a file)");
    } else {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            problem = QStringLiteral("could not be read (%1)").arg(file.errorString());
        else if (!looksLikeText(file.readAll())
                 || QSettings(fileName, QSettings::IniFormat).status() == QSettings::FormatError)
            problem = QStringLiteral("is damaged");
        else
            return std::nullopt;
    }
    const QString aside = asideName(fileName);
    const QByteArray from = QFile::encodeName(fileName);
    const QByteArray to = QFile::encodeName(aside);
    if (std::rename(from.constData(), to.constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        return QStringLiteral("The preference file %1 %2, and it could not be moved aside (%3). The default "
                              "settings are in use.")
            .arg(fileName, problem, why);
    }
    return QStringLiteral("The preference file %1 %2. It was kept as %3, and the default settings are in use.")
        .arg(fileName, problem, QFileInfo(aside).fileName());
}

} // namespace brevenor
