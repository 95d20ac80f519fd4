// SPDX-License-Identifier: MIT
#include "records/auth.h"

#include "records/json_reader.h"

namespace brevenor {

// Reads the signed-in user's address; a missing "email" or "id" raises TypeError, while "is_admin"
// may be missing or null.
AuthUser AuthUser::fromJson(const nlohmann::ordered_json &json)
{
    json::expectObject(json, "user");
    AuthUser user;
    user.email = json::requireString(json, "email");
    json::requireInteger(json, "id");
    json::optionalBool(json, "is_admin");
    return user;
}

} // namespace brevenor
