// SPDX-License-Identifier: MIT
#include "services/http_client_detail.h"

#include "format/format.h"
#include "format/plain_text.h"
#include "services/api_exception.h"

#include <QByteArrayView>
#include <QUrl>

namespace brevenor::detail {
namespace {

using Json = nlohmann::ordered_json;

bool isAscii(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Bytes that are valid UTF-8 under a UTF-8 charset, or plain ASCII under Latin-1, would come
// back unchanged from the trip through text: parse them directly and skip the copies.
bool readsAsUtf8Unchanged(const http::Response &response)
{
    switch (http::bodyEncoding(response)) {
    case QStringConverter::Utf8:
        return QByteArrayView(response.body).isValidUtf8();
    case QStringConverter::Latin1:
        return isAscii(response.body);
    default:
        return false;
    }
}

// "The backend's answer for /account", or "The backend's answer" where the path is not known.
QString answerOf(const QString &peer, const QString &resource)
{
    const QString answer = QStringLiteral("The %1's answer").arg(peer);
    return resource.isEmpty() ? answer : answer + QStringLiteral(" for ") + resource;
}

// The library's own message names its internals ("[json.exception.parse_error.101] …"), which
// no user can act on; the offset is what a backend's developer needs.
Json parseBody(const char *begin, const char *end, const QString &peer, const QString &resource)
{
    try {
        return Json::parse(begin, end);
    } catch (const Json::parse_error &error) {
        throw UnreadableAnswer(answerOf(peer, resource)
                               + QStringLiteral(" is not valid JSON (at byte %1).").arg(qulonglong(error.byte)));
    } catch (const Json::exception &) {
        // The one other failure of a parse: a number beyond the range of a double.
        throw UnreadableAnswer(answerOf(peer, resource) + QStringLiteral(" holds a number too large to read."));
    }
}

// A redirect is never followed: the client asks only the address the user gave. The user can
// mend that address, so the text says where the answer points and what to check.
// The setting that holds the address is named as the settings screen labels it.
QString redirectText(const http::Response &response, const QString &peer)
{
    constexpr qsizetype longestShown = 200;
    QString location = QString::fromLatin1(response.location);
    if (location.size() > longestShown)
        location = location.left(longestShown) + QStringLiteral("\u2026");
    const QString target =
        location.isEmpty() ? QStringLiteral("without saying where (no Location)") : QStringLiteral("to ") + location;
    const QString setting =
        peer == QLatin1String("backend") ? QStringLiteral("Backend URL") : QStringLiteral("Central API URL");
    return QStringLiteral("The %1 answered with a redirect (HTTP %2) %3. Brevenor does not follow redirects, so "
                          "check the %4 in Settings.")
        .arg(peer)
        .arg(response.status)
        .arg(target, setting);
}

} // namespace

Json decodeAnswer(const http::Response &response, const QString &peer, const QString &resource)
{
    const bool success = response.status >= 200 && response.status <= 299;
    if (success) {
        if (response.body.isEmpty())
            return Json();
        if (readsAsUtf8Unchanged(response))
            return parseBody(response.body.constBegin(), response.body.constEnd(), peer, resource);
        const QByteArray utf8 = http::decodeBodyText(response).toUtf8();
        if (utf8.isEmpty())
            return Json();
        return parseBody(utf8.constBegin(), utf8.constEnd(), peer, resource);
    }
    if (response.status >= 300 && response.status <= 399)
        throw ApiException(redirectText(response, peer), response.status);

    const QString text = http::decodeBodyText(response);
    QString detail = text;
    const QByteArray utf8 = text.toUtf8();
    const Json parsed = Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (parsed.is_object()) {
        const auto it = parsed.find("detail");
        if (it != parsed.end() && !it->is_null())
            detail = format::jsonTextForm(*it);
    }
    // Shown to the user as it came: the peer's text, without the characters that could disguise it.
    throw ApiException(format::withoutFormatCharacters(detail), response.status);
}

QString oversizedAnswerText(const QString &peer, const QString &resource, qint64 bound)
{
    return answerOf(peer, resource)
        + QStringLiteral(" is larger than %1 MiB, the most Brevenor reads; it was not read.").arg(bound >> 20);
}

QByteArray formEncode(const QString &text)
{
    QByteArray encoded = QUrl::toPercentEncoding(text, QByteArray(" "), QByteArray("~"));
    encoded.replace(' ', '+');
    return encoded;
}

} // namespace brevenor::detail
