// SPDX-License-Identifier: MIT
#include "state/notices.h"

namespace brevenor::notices {

Notice signedOut()
{
    return {NoticeKind::signedOut, QStringLiteral("Signed out"),
            QStringLiteral("The account server refused the sign-in. Sign in again.")};
}

} // namespace brevenor::notices
