// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

namespace brevenor {

// A namespace of its own because brevenor's meta-object already belongs to the settings enums.
namespace auth {
Q_NAMESPACE

// Where the sign-in stands; the start gate picks its screen from it.
enum class AuthStatus {
    unknown,
    loggedOut,
    loggedIn,
    // QML reaches only enumerators that start with a capital letter (AuthStatus.LoggedIn).
    Unknown = unknown,
    LoggedOut = loggedOut,
    LoggedIn = loggedIn,
};
Q_ENUM_NS(AuthStatus)

} // namespace auth

using auth::AuthStatus;

// The signed-in user as the account server describes them. Only the e-mail address is kept.
struct AuthUser
{
    QString email;

    // Also checks the members it does not keep: "id" must be a number and "is_admin" a boolean
    // when present, so a malformed answer is refused instead of half read.
    static AuthUser fromJson(const nlohmann::ordered_json &json);
    bool operator==(const AuthUser &) const = default;
};

} // namespace brevenor
