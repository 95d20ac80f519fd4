// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace brevenor {

// The credential store failed: no keyring service, access denied, or any other refusal. The
// text is the store's own reason and never carries the token.
class CredentialStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Where the sign-in token lives between runs. An interface so that the sign-in holder can be
// tested without a keyring; KeyringTokenStore is the real one.
class TokenStore
{
public:
    virtual ~TokenStore() = default;

    // The stored token, or none when there is no entry.
    virtual QCoro::Task<std::optional<QString>> readToken() = 0;
    // Replaces any earlier token.
    virtual QCoro::Task<> saveToken(QString token) = 0;
    // Removing an absent entry is not an error.
    virtual QCoro::Task<> clearToken() = 0;
};

// The token in the system's credential store (the Secret Service on Linux) under the entry
// "central_api_token" of the service "brevenor". Never in plain text: there is no fallback to a
// file. Every call opens the store afresh, so any number of instances see the same entry.
// Failures are raised as CredentialStoreError.
class KeyringTokenStore final : public TokenStore
{
public:
    static constexpr auto serviceName = "brevenor";
    static constexpr auto entryName = "central_api_token";

    QCoro::Task<std::optional<QString>> readToken() override;
    QCoro::Task<> saveToken(QString token) override;
    QCoro::Task<> clearToken() override;
};

} // namespace brevenor
