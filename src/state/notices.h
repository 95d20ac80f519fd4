// SPDX-License-Identifier: MIT
#pragma once

#include "services/desktop_notice.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace brevenor {

// A namespace of its own because brevenor's meta-object already belongs to the settings enums.
// The meta-object lets tests walk every kind.
namespace notice_kinds {
Q_NAMESPACE

// What the trader should hear of while the window may be in the background, one kind per line
// of news. A new kind is a line here, a case in traitsOf, and the code that detects it.
enum class NoticeKind {
    autoTradeStaged,
    pendingOrderFilled,
    positionClosed,
    backendUnreachable,
    backendReachable,
    signedOut,
    autoTradeStopped,
    settingsUnreadable,
};
Q_ENUM_NS(NoticeKind)

} // namespace notice_kinds

using notice_kinds::NoticeKind;

struct Notice
{
    NoticeKind kind;
    QString title;
    QString body;
    bool operator==(const Notice &) const = default;
};

// How a kind of notice reaches the user.
struct NoticeTraits
{
    NoticeUrgency urgency;
    // Whether it is news of a trade, which a screen reader is also told as it happens. The
    // connection has its own banner and the sign-in its own screen.
    bool tradeNews;
    // The kind whose notice this one takes the place of on the desktop while that one shows.
    std::optional<NoticeKind> replaces = std::nullopt;
};

constexpr NoticeTraits traitsOf(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::autoTradeStaged:
    case NoticeKind::pendingOrderFilled:
    case NoticeKind::positionClosed:
        return {NoticeUrgency::normal, true};
    case NoticeKind::backendUnreachable:
        return {NoticeUrgency::normal, false};
    // Good news that needs no action; it replaces the notice of the loss, so that a flaky link
    // leaves one notice on the desktop, not a stack of pairs.
    case NoticeKind::backendReachable:
        return {NoticeUrgency::low, false, NoticeKind::backendUnreachable};
    // Auto-trade is off until the user signs in again: that must not go unseen.
    case NoticeKind::signedOut:
        return {NoticeUrgency::critical, false};
    // Auto-trade switched itself off: the user who left it running must learn that it no longer
    // does, and why.
    case NoticeKind::autoTradeStopped:
        return {NoticeUrgency::critical, true};
    // Settings back at their defaults after a start: worth a look at the settings screen.
    case NoticeKind::settingsUnreadable:
        return {NoticeUrgency::normal, false};
    }
    return {NoticeUrgency::normal, false};
}

constexpr bool isTradeNews(NoticeKind kind)
{
    return traitsOf(kind).tradeNews;
}

// The notice as the desktop notifier sends it.
DesktopNotice desktopNotice(const Notice &notice);

namespace notices {

// The account server refused the stored sign-in, so the user was signed out.
Notice signedOut();
// The stored settings could not all be read at start (SettingsHolder::loadProblems).
Notice settingsUnreadable(const QStringList &problems);

} // namespace notices
} // namespace brevenor
