// SPDX-License-Identifier: MIT
#include "state/notices.h"

#include <QCoreApplication>

namespace brevenor {

DesktopNotice desktopNotice(const Notice &notice)
{
    const NoticeTraits traits = traitsOf(notice.kind);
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

} // namespace notices
} // namespace brevenor
