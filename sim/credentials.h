// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace sim::credentials {

// Must be called once before anything else here; false when libsodium cannot start.
bool initialize();

// An argon2id hash in the self-describing text form of crypto_pwhash_str (salt and costs
// included). Slow on purpose: call it off the event loop's thread. Empty on failure.
QByteArray hashPassword(const QString &password);
bool verifyPassword(const QByteArray &hash, const QString &password);
// A hash of a random password, for checks against e-mails that have no account, so that
// both answers take the same time.
const QByteArray &decoyHash();

// A fresh bearer token: 32 random bytes (256 bits) in URL-safe base64.
QString newToken();
// What is stored of a token: its SHA-256, hex-encoded.
QByteArray tokenDigest(const QString &token);

// A readable random password for the demo account (18 characters, about 100 bits).
QString randomPassword();

} // namespace sim::credentials
