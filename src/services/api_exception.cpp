// SPDX-License-Identifier: MIT
#include "services/api_exception.h"

namespace brevenor {

QString errorText(const std::exception &error)
{
    if (const auto *api = dynamic_cast<const ApiException *>(&error))
        return api->detail();
    return QString::fromUtf8(error.what());
}

} // namespace brevenor
