// SPDX-License-Identifier: MIT
#include "credentials.h"

#include <sodium.h>

namespace sim::credentials {

// Wraps libsodium for password hashing, bearer tokens and generated passwords. Passwords are
// stored as salted hashes and checked with verifyPassword, while tokens are looked up by a plain
// digest. sodium_init returns 1 when it has already run, so a repeated call also counts as
// success.
bool initialize()
{
    return sodium_init() >= 0;
}

QByteArray hashPassword(const QString &password)
{
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), std::size_t(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    // The hash is a zero-terminated string, so the copy stops at its end rather than filling the
    // whole buffer.
    return QByteArray(out);
}

bool verifyPassword(const QByteArray &hash, const QString &password)
{
    const QByteArray utf8 = password.toUtf8();
    // Salt and costs are read from the hash itself, so hashes made with other costs still verify.
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), std::size_t(utf8.size())) == 0;
}

const QByteArray &decoyHash()
{
    // Built on the first call, which therefore takes the time of an extra hash, then kept until
    // the process ends.
    static const QByteArray hash = hashPassword(randomPassword());
    return hash;
}

QString newToken()
{
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // 32 bytes become 43 characters once the padding is dropped.
    const QByteArray token = QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes)
                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    sodium_memzero(bytes, sizeof bytes);
    return QString::fromLatin1(token);
}

// Hashes the token's text, not the bytes it encodes. The same token gives the same 64 hex digits,
// which allows a lookup by digest.
QByteArray tokenDigest(const QString &token)
{
    const QByteArray utf8 = token.toUtf8();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char *>(utf8.constData()),
                       static_cast<unsigned long long>(utf8.size()));
    return QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex();
}

QString randomPassword()
{
    // No look-alike characters (0/O, 1/l/I), so it can be typed from the console.
    static const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // Leaves out the terminating zero. randombytes_uniform then picks without the bias a plain
    // modulo would give.
    const uint32_t size = sizeof alphabet - 1;
    QString password;
    for (int i = 0; i < 18; ++i)
        password += QLatin1Char(alphabet[randombytes_uniform(size)]);
    return password;
}

} // namespace sim::credentials
