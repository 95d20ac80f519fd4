// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace brevenor {

// The credential store failed: no keyring service, a locked keyring, access denied, or any other
// refusal. The text is the store's own reason and never carries the token.
class CredentialStoreError : public std::runtime_error
{
public:
    enum class Kind {
        // Any other refusal.
        failed,
        // No credential store answers at all.
        unavailable,
        // The store answers, but the collection that holds (or would hold) the entry is locked.
        locked,
    };

    explicit CredentialStoreError(const std::string &what, Kind kind = Kind::failed)
        : std::runtime_error(what), m_kind(kind)
    { }

    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

// Which entry of the credential store holds a token. A token belongs to the account server that
// issued it and to the profile (preference folder) that signed in, so the entry's name carries
// both: "central_api_token:<profile>:<origin>", e.g.
// "central_api_token:3fa2c1d09e8b7a65:https://accounts.example.com:443". Two profiles, or two
// servers, never share an entry.
namespace token_entry {

// The one entry of every profile and server before entries had an owner.
inline constexpr auto legacyName = "central_api_token";

// Scheme, host and port of an account-server address, in lower case and with the scheme's
// default port written out, so that every way of writing one server gives one origin. An address
// without a host is taken as written.
QString origin(const QString &serverUrl);
// The entry for a token that `serverUrl` issued to the profile `profile`.
QString name(const QString &serverUrl, const QString &profile);

} // namespace token_entry

// Where sign-in tokens live between runs, one per entry. An interface so that the sign-in holder
// can be tested without a keyring; KeyringTokenStore is the real one.
class TokenStore
{
public:
    virtual ~TokenStore() = default;

    // The token stored under `entry`, or none when there is no such entry.
    virtual QCoro::Task<std::optional<QString>> readToken(QString entry) = 0;
    // Replaces any earlier token of `entry`.
    virtual QCoro::Task<> saveToken(QString entry, QString token) = 0;
    // Removing an absent entry is not an error; an entry that is still there afterwards is.
    virtual QCoro::Task<> clearToken(QString entry) = 0;
};

// The tokens in the system's credential store (the Secret Service on Linux), as entries of the
// service "brevenor". Never in plain text: there is no fallback to a file. Every call opens the
// store afresh, so any number of instances see the same entries. Failures are raised as
// CredentialStoreError, with a locked keyring told apart from a missing one.
class KeyringTokenStore final : public TokenStore
{
public:
    static constexpr auto serviceName = "brevenor";

    QCoro::Task<std::optional<QString>> readToken(QString entry) override;
    QCoro::Task<> saveToken(QString entry, QString token) override;
    QCoro::Task<> clearToken(QString entry) override;
};

} // namespace brevenor
