// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to brevenor-sim's request parser as one connection's input, reading
// request after request as a pipelining peer would make it. Besides sanitizer faults it checks
// what the connection relies on: a complete request takes bytes it has, within the limits, and
// the bytes read the same whether they arrive whole or in pieces.
#include "fuzz_require.h"
#include "request_parser.h"

#include <QList>
#include <QUrl>

#include <cstdint>

namespace {

using Outcome = sim::ParsedRequest::Outcome;

void checkComplete(const sim::ParsedRequest &parsed, qsizetype available)
{
    const sim::HttpRequest &request = parsed.request;
    require(parsed.consumed >= 4 && parsed.consumed <= available);
    require(parsed.consumed <= sim::kMaxHeaderBytes + 4 + sim::kMaxBodyBytes);
    require(!request.method.isEmpty() && request.path.startsWith('/') && !request.path.contains('?'));
    require(request.body.size() == request.header("content-length").toLongLong());
    for (const auto &[name, value] : request.headers)
        require(!name.isEmpty() && name == name.toLower());
    // What the router and the handlers read from a request.
    (void)request.segments();
    (void)request.query.queryItems(QUrl::FullyDecoded);
}

// Reads the bytes as the connection does when they arrive in `pieces`: after every piece it
// takes each complete request off the front, and stops at a refusal. What it read: the length
// of each request, then the refusal's status, or else minus the count of bytes left over.
QList<qsizetype> readConnection(const QList<QByteArrayView> &pieces)
{
    QList<qsizetype> read;
    QByteArray buffer;
    for (const QByteArrayView piece : pieces) {
        buffer += piece;
        while (!buffer.isEmpty()) {
            const sim::ParsedRequest parsed = sim::parseRequest(buffer);
            if (parsed.outcome == Outcome::Incomplete)
                break;
            if (parsed.outcome == Outcome::Refused) {
                require(parsed.status >= 400 && parsed.status <= 599 && !parsed.detail.isEmpty());
                read.append(parsed.status);
                return read;
            }
            checkComplete(parsed, buffer.size());
            read.append(parsed.consumed);
            buffer.remove(0, parsed.consumed);
        }
    }
    read.append(-buffer.size());
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const QList<qsizetype> whole = readConnection({bytes});

    // Only where a head's terminator falls can a split matter: cut inside each one, after its
    // first, second or third byte. The bound on cuts keeps a run of terminators from making one
    // input slow.
    constexpr QByteArrayView terminator = "\r\n\r\n";
    constexpr qsizetype maxCuts = 256;
    for (qsizetype into = 1; into < terminator.size(); ++into) {
        QList<QByteArrayView> pieces;
        qsizetype from = 0;
        for (qsizetype at = bytes.indexOf(terminator); at >= 0 && pieces.size() < maxCuts;
             at = bytes.indexOf(terminator, at + 1)) {
            pieces.append(bytes.sliced(from, at + into - from));
            from = at + into;
        }
        pieces.append(bytes.sliced(from));
        require(readConnection(pieces) == whole);
    }
    return 0;
}
