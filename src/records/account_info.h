// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <nlohmann/json.hpp>

#include <cstdint>

namespace brevenor {

// The account snapshot; all zero and empty until the first account has answered.
struct AccountInfo
{
    Q_GADGET
    QML_VALUE_TYPE(accountInfo)
    // A number, as QML counts: logins are far below the 2^53 it holds exactly.
    Q_PROPERTY(double login READ loginNumber CONSTANT)
    Q_PROPERTY(bool isDemo MEMBER isDemo CONSTANT)
    Q_PROPERTY(double balance MEMBER balance CONSTANT)
    Q_PROPERTY(double equity MEMBER equity CONSTANT)
    Q_PROPERTY(double profit MEMBER profit CONSTANT)
    Q_PROPERTY(QString currency MEMBER currency CONSTANT)

public:
    std::int64_t login = 0;
    bool isDemo = true;
    double balance = 0;
    double equity = 0;
    double profit = 0; // floating profit of the open positions
    QString currency;

    double loginNumber() const { return double(login); }

    // Refuses an amount that is not finite or beyond checks::plausibleMagnitude.
    static AccountInfo fromJson(const nlohmann::ordered_json &json);
    bool operator==(const AccountInfo &) const = default;
};

} // namespace brevenor
