// SPDX-License-Identifier: MIT
#include "state/notices.h"

#include <QCoreApplication>

namespace brevenor {

// Turns a notice into its desktop form, with urgency and replacement looked up from its kind, and
// builds the notices for a lost sign-in and unreadable settings.
DesktopNotice desktopNotice(const Notice &notice)
{
    const NoticeTraits traits = traitsOf(notice.kind);
    // The kind's enum value serves as the number, so backendReachable sends 4 and names 3,
    // backendUnreachable, as the one it replaces.
    return {notice.title, notice.body, traits.urgency, int(notice.kind),
            traits.replaces ? std::optional<int>(int(*traits.replaces)) : std::nullopt};
}

namespace notices {

Notice signedOut()
{
    return {NoticeKind::signedOut, QCoreApplication::translate("Notices", "Signed out"),
            QCoreApplication::translate("Notices",
                                        "Your sign-in is no longer accepted by the account server, so "
                                        "auto-trade is off. Sign in again to continue.")};
}

Notice settingsUnreadable(const QStringList &problems)
{
    // The desktop shows the first line; the settings screen shows them all.
    return {NoticeKind::settingsUnreadable, QCoreApplication::translate("Notices", "Settings could not be read"),
            problems.join(QLatin1Char(' '))};
}

} // namespace notices
} // namespace brevenor
