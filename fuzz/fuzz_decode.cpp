// SPDX-License-Identifier: MIT
// Feeds arbitrary answers through the backend client's decoding and every record reader.
// The only acceptable outcomes are a record or one of the three documented errors.
#include "records/account_info.h"
#include "records/analysis.h"
#include "records/answer_checks.h"
#include "records/candle.h"
#include "records/position.h"
#include "services/api_exception.h"
#include "services/http_client_detail.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

using namespace brevenor;

namespace {

// The first byte picks the status and the Content-Type, so charsets and error paths are reached.
http::Response responseFrom(const std::uint8_t *data, std::size_t size)
{
    static const int statuses[] = {200, 204, 299, 300, 401, 404, 422, 500};
    static const char *const contentTypes[] = {"application/json",
                                               "application/json; charset=utf-8",
                                               "text/plain",
                                               "application/json; charset=iso-8859-1",
                                               "text/plain; charset=utf-16",
                                               "application/json; charset=bogus",
                                               "",
                                               "text/html; charset=\"UTF-8\""};
    const std::uint8_t selector = size > 0 ? data[0] : 0;
    http::Response response;
    response.status = statuses[selector & 7];
    response.contentType = contentTypes[(selector >> 3) & 7];
    if (size > 1)
        response.body = QByteArray(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    return response;
}

template<typename Record>
void readEach(const nlohmann::ordered_json &value)
{
    if (value.is_array()) {
        for (const auto &item : value)
            (void)Record::fromJson(item);
    } else {
        (void)Record::fromJson(value);
    }
}

template<typename Record>
void tryRead(const nlohmann::ordered_json &value)
{
    try {
        readEach<Record>(value);
    } catch (const TypeError &) {
    } catch (const checks::RefusedAnswer &) { }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    nlohmann::ordered_json value;
    try {
        value = detail::decodeAnswer(responseFrom(data, size));
    } catch (const ApiException &) {
        return 0;
    } catch (const UnreadableAnswer &) {
        // No error of the JSON library itself may escape: its text would reach the screen.
        return 0;
    }
    tryRead<AccountInfo>(value);
    tryRead<AnalysisResult>(value);
    tryRead<IndicatorVote>(value);
    tryRead<Candle>(value);
    tryRead<Position>(value);
    tryRead<PendingOrder>(value);
    tryRead<HistoryTrade>(value);
    tryRead<TradeResponse>(value);
    return 0;
}
