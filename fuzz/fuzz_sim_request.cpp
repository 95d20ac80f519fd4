// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to brevenor-sim's request parser as one connection's input, reading
// request after request as a pipelining peer would make it. Besides sanitizer faults it checks
// what the connection relies on: a complete request takes bytes it has, within the limits.
#include "fuzz_require.h"
#include "request_parser.h"

#include <QUrl>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray buffer(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // Each complete request takes at least its "\r\n\r\n", so this bound is never what stops it.
    for (qsizetype round = 0; round <= buffer.size() / 4 && !buffer.isEmpty(); ++round) {
        const sim::ParsedRequest parsed = sim::parseRequest(buffer);
        if (parsed.outcome == sim::ParsedRequest::Outcome::Refused) {
            require(parsed.status >= 400 && parsed.status <= 599 && !parsed.detail.isEmpty());
            return 0;
        }
        if (parsed.outcome == sim::ParsedRequest::Outcome::Incomplete)
            return 0;

        const sim::HttpRequest &request = parsed.request;
        require(parsed.consumed >= 4 && parsed.consumed <= buffer.size());
        require(parsed.consumed <= sim::kMaxHeaderBytes + 4 + sim::kMaxBodyBytes);
        require(!request.method.isEmpty() && request.path.startsWith('/') && !request.path.contains('?'));
        require(request.body.size() == request.header("content-length").toLongLong());
        for (const auto &[name, value] : request.headers)
            require(!name.isEmpty() && name == name.toLower());
        // What the router and the handlers read from a request.
        (void)request.segments();
        (void)request.query.queryItems(QUrl::FullyDecoded);
        buffer.remove(0, parsed.consumed);
    }
    return 0;
}
