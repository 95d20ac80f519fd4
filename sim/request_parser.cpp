// SPDX-License-Identifier: MIT
#include "request_parser.h"

namespace sim {
namespace {

// Cuts one request off the front of a byte buffer in stages: find the end of the head, split its
// lines, work out the body length, then wait until the body is there. Each stage can end the call
// with a refusal or an incomplete result, and nothing is kept between calls, so a later call
// starts again from the first byte.
constexpr QByteArrayView headTerminator = "\r\n\r\n";

// Used for methods and header names. Where char is signed, bytes from 128 up are negative and fail
// the first comparison; where it is unsigned, the second one catches them.
bool isToken(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (c <= ' ' || c >= 127 || c == ':')
            return false;
    }
    return true;
}

// Leaves consumed at 0 and keepAlive false.
ParsedRequest refused(int status, const QString &detail)
{
    ParsedRequest parsed;
    parsed.outcome = ParsedRequest::Outcome::Refused;
    parsed.status = status;
    parsed.detail = detail;
    return parsed;
}

} // namespace

ParsedRequest parseRequest(const QByteArray &buffer)
{
    const qsizetype headEnd = buffer.indexOf(headTerminator);
    if (headEnd < 0) {
        // A head is measured up to where its terminator starts, and the last bytes may be the
        // terminator's beginning: refuse only once no ending can keep the head within the limit,
        // or a head split across reads would be refused where the same bytes in one are not.
        if (buffer.size() - (headTerminator.size() - 1) > kMaxHeaderBytes)
            return refused(431, QStringLiteral("Request header too large"));
        return {};
    }
    if (headEnd > kMaxHeaderBytes)
        return refused(431, QStringLiteral("Request header too large"));

    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    // Splitting at single spaces means a doubled space yields an empty fourth part and a 400.
    // trimmed() has already removed the '\r' left by splitting at '\n'.
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !isToken(requestLine[0]) || !requestLine[1].startsWith('/')
        || !requestLine[2].startsWith("HTTP/1.")) {
        return refused(400, QStringLiteral("Malformed request line"));
    }

    ParsedRequest parsed;
    HttpRequest &request = parsed.request;
    request.method = requestLine[0];
    const QByteArray &target = requestLine[1];
    const qsizetype question = target.indexOf('?');
    request.path = question < 0 ? target : target.left(question);
    if (question >= 0)
        request.query = QUrlQuery(QString::fromUtf8(target.mid(question + 1)));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.left(colon)))
            return refused(400, QStringLiteral("Malformed header line"));
        // Names are stored in lower case, matching the lower-case names looked up below.
        request.headers.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
    }

    // The body's end is worked out from Content-Length alone, so a body framed any other way could
    // not be separated from the next request.
    if (!request.header("transfer-encoding").isEmpty())
        return refused(501, QStringLiteral("Transfer-Encoding is not supported; send Content-Length"));
    qsizetype contentLength = 0;
    if (const QByteArray value = request.header("content-length"); !value.isEmpty()) {
        bool ok = false;
        contentLength = value.toLongLong(&ok);
        if (!ok || contentLength < 0)
            return refused(400, QStringLiteral("Invalid Content-Length"));
        if (contentLength > kMaxBodyBytes)
            return refused(413, QStringLiteral("Request body too large"));
    }
    // With headEnd 40 and a Content-Length of 10, total is 40 + 4 + 10 = 54. Both limits were
    // checked before, so the sum cannot overflow.
    const qsizetype total = headEnd + headTerminator.size() + contentLength;
    if (buffer.size() < total)
        return {};
    request.body = buffer.mid(headEnd + headTerminator.size(), contentLength);

    const QByteArray connection = request.header("connection").toLower();
    const bool http10 = requestLine[2] == "HTTP/1.0";
    // HTTP/1.0 closes unless asked to keep the connection; later 1.x versions keep it unless asked
    // to close.
    parsed.keepAlive = http10 ? connection.contains("keep-alive") : !connection.contains("close");
    parsed.consumed = total;
    parsed.outcome = ParsedRequest::Outcome::Complete;
    return parsed;
}

} // namespace sim
