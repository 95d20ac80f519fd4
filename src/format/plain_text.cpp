// SPDX-License-Identifier: MIT
#include "format/plain_text.h"

namespace brevenor::format {
namespace {

bool isFormatCharacter(char32_t codePoint)
{
    return QChar::category(codePoint) == QChar::Other_Format;
}

// The index of the first format character at or after `from`, or -1.
qsizetype firstFormatCharacter(const QString &text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            if (isFormatCharacter(QChar::surrogateToUcs4(unit, text.at(i + 1))))
                return i;
            ++i;
        } else if (isFormatCharacter(unit.unicode())) {
            return i;
        }
    }
    return -1;
}

} // namespace

QString withoutFormatCharacters(QString text)
{
    // Nearly every text is clean: hand it back untouched, without a copy.
    qsizetype next = firstFormatCharacter(text, 0);
    if (next < 0)
        return text;
    QString clean;
    clean.reserve(text.size());
    qsizetype kept = 0;
    while (next >= 0) {
        clean.append(QStringView(text).mid(kept, next - kept));
        kept = next + (text.at(next).isHighSurrogate() ? 2 : 1);
        next = firstFormatCharacter(text, kept);
    }
    clean.append(QStringView(text).mid(kept));
    return clean;
}

} // namespace brevenor::format
