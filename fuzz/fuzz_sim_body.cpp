// SPDX-License-Identifier: MIT
// Feeds arbitrary JSON bodies to brevenor-sim's body-field reader the way its handlers read
// them, then writes the 422 answer. The first byte picks which members have a fallback, so both
// the required and the optional paths are reached.
#include "body_fields.h"
#include "fuzz_require.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t optional = data[0];
    const char *const text = reinterpret_cast<const char *>(data + 1);
    const sim::Json body = sim::Json::parse(text, text + size - 1, nullptr, false);
    if (body.is_discarded())
        return 0;

    sim::BodyFields fields(body);
    auto fallback = [optional](int bit, auto value) {
        return (optional >> bit) & 1 ? std::optional(value) : std::nullopt;
    };
    (void)fields.text("action", fallback(0, std::string("BUY")));
    (void)fields.text("symbol", fallback(1, std::string("XAUUSD")));
    (void)fields.text("comment", fallback(2, std::string()));
    const double volume = fields.number("volume", fallback(3, 0.01));
    const double price = fields.number("price", fallback(4, 0.0));
    require(std::isfinite(volume) && std::isfinite(price));
    if ((optional >> 5) & 1)
        fields.reject("volume", "volume must be positive");

    const sim::HttpResponse answer = fields.errorResponse();
    const sim::Json written = sim::Json::parse(answer.body.toStdString());
    require(answer.status == 422 && written.at("detail").is_array());
    require(fields.ok() == written.at("detail").empty());
    return 0;
}
