// SPDX-License-Identifier: MIT
#include "services/http_response.h"

#include <QList>
#include <QStringDecoder>

namespace brevenor::http {

QStringConverter::Encoding bodyEncoding(const Response &response)
{
    const QList<QByteArray> parts = response.contentType.trimmed().toLower().split(';');
    // Part 0 is the media type, so parameters start at 1.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        if (!parameter.startsWith("charset="))
            continue;
        QByteArray charset = parameter.mid(8).trimmed();
        // The size check keeps a lone quote from matching as both opening and closing.
        if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
            charset = charset.mid(1, charset.size() - 2);
        // The first charset parameter decides: an unknown name gives Latin-1 even for
        // application/json, without reaching the default below.
        return QStringConverter::encodingForName(charset.constData()).value_or(QStringConverter::Latin1);
    }
    return parts.value(0).trimmed() == "application/json" ? QStringConverter::Utf8 : QStringConverter::Latin1;
}

QString decodeBodyText(const Response &response)
{
    // Malformed bytes become replacement characters instead of raising an error.
    QStringDecoder decoder(bodyEncoding(response));
    return decoder.decode(response.body);
}

} // namespace brevenor::http
