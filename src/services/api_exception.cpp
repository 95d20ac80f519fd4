// SPDX-License-Identifier: MIT
#include "services/api_exception.h"

#include "format/plain_text.h"

namespace brevenor {

QString errorText(const std::exception &error)
{
    if (const auto *api = dynamic_cast<const ApiException *>(&error))
        return api->detail();
    // Other errors can quote what a peer sent (a JSON syntax error quotes the bytes it stopped at).
    return format::withoutFormatCharacters(QString::fromUtf8(error.what()));
}

} // namespace brevenor
