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

} // namespace

Json decodeAnswer(const http::Response &response)
{
    const bool success = response.status >= 200 && response.status <= 299;
    if (success) {
        if (response.body.isEmpty())
            return Json();
        if (readsAsUtf8Unchanged(response))
            return Json::parse(response.body.constBegin(), response.body.constEnd());
        const QByteArray utf8 = http::decodeBodyText(response).toUtf8();
        if (utf8.isEmpty())
            return Json();
        return Json::parse(utf8.constBegin(), utf8.constEnd());
    }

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

QByteArray formEncode(const QString &text)
{
    QByteArray encoded = QUrl::toPercentEncoding(text, QByteArray(" "), QByteArray("~"));
    encoded.replace(' ', '+');
    return encoded;
}

} // namespace brevenor::detail
