// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

namespace brevenor {

// What the trader should hear of while the window may be in the background, one kind per line
// of news. A new kind is a line here, a case in isTradeNews, and the code that detects it.
enum class NoticeKind {
    autoTradeStaged,
    pendingOrderFilled,
    positionClosed,
    backendUnreachable,
    backendReachable,
    signedOut,
};

struct Notice
{
    NoticeKind kind;
    QString title;
    QString body;
    bool operator==(const Notice &) const = default;
};

// Whether a notice is news of a trade, which a screen reader is also told as it happens. The
// connection has its own banner and the sign-in its own screen.
constexpr bool isTradeNews(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::autoTradeStaged:
    case NoticeKind::pendingOrderFilled:
    case NoticeKind::positionClosed:
        return true;
    case NoticeKind::backendUnreachable:
    case NoticeKind::backendReachable:
    case NoticeKind::signedOut:
        return false;
    }
    return false;
}

namespace notices {

// The account server refused the stored sign-in, so the user was signed out.
Notice signedOut();

} // namespace notices
} // namespace brevenor
