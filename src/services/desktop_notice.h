// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

namespace brevenor {

// How insistently the desktop presents a notice: the freedesktop levels, sent as the byte of the
// "urgency" hint. A critical notice usually stays until the user dismisses it.
enum class NoticeUrgency : unsigned char {
    low = 0,
    normal = 1,
    critical = 2,
};

// One notice as the desktop notifier sends it.
struct DesktopNotice
{
    QString title;
    // Plain text; the notifier makes it safe for the desktop's markup and short enough to read.
    QString body;
    NoticeUrgency urgency = NoticeUrgency::normal;
    // The sender's own name for what the notice tells; the notifier only compares them.
    int kind = 0;
    // A kind whose notice this one takes the place of on the desktop while that one still shows,
    // instead of stacking below it: "back" after "lost".
    std::optional<int> replaces = std::nullopt;
};

} // namespace brevenor
