// SPDX-License-Identifier: MIT
// brevenor-sim's request parser on its own: what a connection's bytes so far hold.
#include "request_parser.h"
#include "support/test_main.h"

#include <algorithm>

using sim::ParsedRequest;
using Outcome = ParsedRequest::Outcome;

// Lets Outcome be stored in a QVariant, which the test data columns and QFETCH rely on.
Q_DECLARE_METATYPE(Outcome)

namespace {

// Reads a connection's bytes as they arrive, the way the connection does: after every piece it
// takes each complete request off the front and stops at a refusal. One line for each request
// read and one for how the bytes ended.
QStringList readConnection(const QList<QByteArray> &pieces)
{
    // The result is a plain list of lines, so two ways of cutting the same bytes can be compared
    // with one QCOMPARE.
    QStringList read;
    QByteArray buffer;
    for (const QByteArray &piece : pieces) {
        buffer += piece;
        // One piece may complete several requests, so parsing repeats until the parser wants more
        // bytes.
        for (;;) {
            const ParsedRequest parsed = sim::parseRequest(buffer);
            // Ends the whole reading: later pieces are not looked at and no line about left-over
            // bytes is added. That keeps the result the same however the bytes after the refusal
            // were cut.
            if (parsed.outcome == Outcome::Refused)
                return read << QStringLiteral("refused %1").arg(parsed.status);
            if (parsed.outcome == Outcome::Incomplete)
                break;
            read << QStringLiteral("%1 %2, %3 bytes")
                        .arg(QString::fromLatin1(parsed.request.method), QString::fromLatin1(parsed.request.path))
                        .arg(parsed.consumed);
            // Whatever follows the request stays in the buffer as the start of the next one. The
            // loop relies on a complete request consuming at least one byte.
            buffer.remove(0, parsed.consumed);
        }
    }
    return read << QStringLiteral("%1 bytes left").arg(buffer.size());
}

QList<QByteArray> cutAt(const QByteArray &bytes, QList<qsizetype> cuts)
{
    // The cuts may come in any order. Ten bytes cut at 7 and 3 give the ranges 0 to 2, 3 to 6 and
    // 7 to 9; joined again, the pieces are the original bytes.
    std::sort(cuts.begin(), cuts.end());
    QList<QByteArray> pieces;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        pieces << bytes.mid(from, cut - from);
        from = cut;
    }
    return pieces << bytes.mid(from);
}

} // namespace

// Checks parseRequest, which looks at a buffer and reports a complete request, a need for more
// bytes or a refusal with a status. The outcomes table covers single calls, with the number of
// bytes consumed and whether the connection stays open. The pieces table feeds whole streams
// through readConnection, cut in several ways, and expects the same reading each time. The last
// slot looks at the parts of one parsed request.
class SimRequestParserTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void outcomes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("status"); // when refused
        QTest::addColumn<qsizetype>("consumed"); // when complete
        QTest::addColumn<bool>("keepAlive");

        // HTTP/1.1 keeps the connection open unless a header says close, while HTTP/1.0 closes it
        // unless a header asks for keep-alive. The rows cover all four cases.
        const QByteArray get = "GET /positions?symbol=XAUUSD HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        const QByteArray post = "POST /trade HTTP/1.1\r\nContent-Length: 5\r\nConnection: close\r\n\r\n{\"a\"}";
        QTest::newRow("get, kept alive") << get << Outcome::Complete << 0 << get.size() << true;
        QTest::newRow("post, closed") << post << Outcome::Complete << 0 << post.size() << false;
        // One call reads one request, so consumed stops at the end of the GET although the POST is
        // complete too.
        QTest::newRow("pipelined: the first only") << get + post << Outcome::Complete << 0 << get.size() << true;
        // The request line has 14 characters and the terminator 4, which makes 18. The next row
        // adds a line break and a header of 22 characters, which makes 42.
        QTest::newRow("http/1.0") << QByteArray("GET / HTTP/1.0\r\n\r\n") << Outcome::Complete << 0 << qsizetype(18)
                                  << false;
        QTest::newRow("http/1.0 keep-alive") << QByteArray("GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n")
                                             << Outcome::Complete << 0 << qsizetype(42) << true;
        // Dropping two bytes leaves half of the terminator, which means waiting for more, not a
        // refusal.
        QTest::newRow("head not ended") << get.left(get.size() - 2) << Outcome::Incomplete << 0 << qsizetype(0)
                                        << false;
        QTest::newRow("body short") << post.left(post.size() - 1) << Outcome::Incomplete << 0 << qsizetype(0) << false;

        // A refusal consumes nothing and does not keep the connection alive, so the rows differ
        // only in bytes and status.
        const auto refused = [](const char *name, const QByteArray &bytes, int status) {
            QTest::newRow(name) << bytes << Outcome::Refused << status << qsizetype(0) << false;
        };
        refused("empty head", "\r\n\r\n", 400);
        refused("two words", "GET /\r\n\r\n", 400);
        refused("target without slash", "GET x HTTP/1.1\r\n\r\n", 400);
        refused("not http", "GET / HTTP/2\r\n\r\n", 400);
        refused("header without name", "GET / HTTP/1.1\r\n: x\r\n\r\n", 400);
        refused("header name with space", "GET / HTTP/1.1\r\nA b: x\r\n\r\n", 400);
        refused("chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501);
        refused("negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400);
        refused("length not a number", "POST / HTTP/1.1\r\nContent-Length: 1e3\r\n\r\n", 400);
        // Refused on the declared length alone: none of the body has arrived.
        refused("body too large", "POST / HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n", 413);
        // There is no terminator here, so the parser has to refuse an overlong head instead of
        // waiting for its end.
        refused("head too large", "GET /" + QByteArray(sim::kMaxHeaderBytes, 'a'), 431);
    }

    void outcomes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Outcome, outcome);
        QFETCH(int, status);
        QFETCH(qsizetype, consumed);
        QFETCH(bool, keepAlive);

        const ParsedRequest parsed = sim::parseRequest(bytes);
        QCOMPARE(parsed.outcome, outcome);
        QCOMPARE(parsed.status, status);
        QCOMPARE(parsed.consumed, consumed);
        QCOMPARE(parsed.keepAlive, keepAlive);
        // A detail text is present exactly when the request is refused.
        QCOMPARE(parsed.detail.isEmpty(), outcome != Outcome::Refused);
    }

    // The same bytes read the same whatever pieces they arrive in, the limit of the head included.
    void pieces_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("read");

        // A head whose terminator starts right at the limit is the largest accepted.
        const auto headEndingAt = [](qsizetype headEnd) {
            const QByteArray start = "GET /big HTTP/1.1\r\nX-Pad: ";
            // The start is 26 bytes long, so headEnd - 26 padding bytes put the terminator at
            // offset headEnd, and the whole request has headEnd + 4 bytes.
            return start + QByteArray(headEnd - start.size(), 'a') + "\r\n\r\n";
        };
        const QByteArray atLimit = headEndingAt(sim::kMaxHeaderBytes);
        QTest::newRow("head at the limit")
            << atLimit << QStringList{QStringLiteral("GET /big, %1 bytes").arg(atLimit.size()), "0 bytes left"};
        QTest::newRow("head one byte over") << headEndingAt(sim::kMaxHeaderBytes + 1) << QStringList{"refused 431"};

        const QByteArray get = "GET /positions HTTP/1.1\r\n\r\n";
        // The body is 8 bytes that look like two head terminators, so the parser must count it by
        // Content-Length and not search it. The head takes 43 bytes, which makes 51 in all.
        const QByteArray post = "POST /trade HTTP/1.1\r\nContent-Length: 8\r\n\r\n\r\n\r\n\r\n\r\n";
        const QByteArray pipelined = get + post + "GET /acc";
        QTest::newRow("pipelined, a body of terminators, a partial head")
            << pipelined << QStringList{"GET /positions, 27 bytes", "POST /trade, 51 bytes", "8 bytes left"};
        // The last GET is valid but does not appear in the result, because reading stops at the
        // refusal.
        QTest::newRow("refused after a complete one")
            << get + "GET /\r\n\r\n" + get << QStringList{"GET /positions, 27 bytes", "refused 400"};
    }

    void pieces()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, read);

        QCOMPARE(readConnection({bytes}), read);

        // Every prefix of the stream is parsed this way, so a refusal or a completion that comes
        // too early would show.
        QList<QByteArray> bytewise;
        for (const char byte : bytes)
            bytewise << QByteArray(1, byte);
        QCOMPARE(readConnection(bytewise), read);

        // Every terminator cut after its first, second or third byte.
        for (qsizetype into = 1; into < 4; ++into) {
            QList<qsizetype> cuts;
            // The search moves on by one byte, so overlapping terminators in a run of line breaks
            // are found too. A terminator at offset 20 gives cuts at 21, 22 and 23 over the three
            // rounds.
            for (qsizetype at = bytes.indexOf("\r\n\r\n"); at >= 0; at = bytes.indexOf("\r\n\r\n", at + 1))
                cuts << at + into;
            // Without a cut, the comparison below would only repeat the uncut reading.
            QVERIFY(!cuts.isEmpty());
            QCOMPARE(readConnection(cutAt(bytes, cuts)), read);
        }
    }

    void requestParts()
    {
        // The path keeps its escapes, and segments decodes them after splitting, so 12%2F3 remains
        // one segment, 12/3. Header names match in any case and values are trimmed. The body ends
        // after three bytes, before the GET that follows.
        const ParsedRequest parsed = sim::parseRequest("DELETE /pending-orders/12%2F3?x=%20y HTTP/1.1\r\n"
                                                       "X-Token:  abc \r\nContent-Length: 3\r\n\r\nxyzGET");
        QCOMPARE(parsed.outcome, Outcome::Complete);
        const sim::HttpRequest &request = parsed.request;
        QCOMPARE(request.method, QByteArray("DELETE"));
        QCOMPARE(request.path, QByteArray("/pending-orders/12%2F3"));
        QCOMPARE(request.segments(), (QStringList{QStringLiteral("pending-orders"), QStringLiteral("12/3")}));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("x"), QUrl::FullyDecoded), QStringLiteral(" y"));
        QCOMPARE(request.header("x-token"), QByteArray("abc"));
        QCOMPARE(request.body, QByteArray("xyz"));
    }
};

BREVENOR_TEST_MAIN(SimRequestParserTest)
#include "test_sim_request_parser.moc"
