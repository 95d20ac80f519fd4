// SPDX-License-Identifier: MIT
#include "providers/settings_form.h"

#include "format/format.h"

#include <QtQml/qqml.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace brevenor {
namespace settings_form {
namespace {

// Turns settings into the texts of the form's fields and edited texts back into a set of changes.
// Parsing runs in two steps: a scan with a moving index checks the whole grammar, then
// std::from_chars converts and catches what is out of range. changesFrom supplies the setting in
// force as each number's fallback, so unreadable input changes nothing by itself. The
// QmlSettingsForm methods are thin adapters that convert the maps and handle a null holder; the
// rules sit in the settings_form functions, which keep no state.
bool isDigit(QChar c)
{
    // An explicit range, because QChar::isDigit also accepts the decimal digits of other scripts,
    // which std::from_chars cannot read.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Moves `at` past a run of ASCII digits and tells whether there was at least one.
bool skipDigits(QStringView text, qsizetype &at)
{
    const qsizetype start = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at > start;
}

bool isSign(QChar c)
{
    return c == QLatin1Char('+') || c == QLatin1Char('-');
}

// The text as plain ASCII for std::from_chars, which takes no leading plus.
std::string withoutPlus(QStringView text)
{
    if (!text.isEmpty() && text.front() == QLatin1Char('+'))
        text = text.sliced(1);
    // Nothing is lost in Latin-1 here: both callers have already checked that the text holds only
    // ASCII digits, signs, a point or an exponent letter.
    return text.toLatin1().toStdString();
}

// Clamps in 64 bits and narrows afterwards. Narrowing first would typically wrap 4294967298 to 2,
// which looks like a valid interval; this way it becomes the upper bound. Needs low <= high.
int clamped(std::int64_t value, int low, int high)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, low, high));
}

} // namespace

std::int64_t parseInt(QStringView text, std::int64_t fallback)
{
    text = text.trimmed();
    qsizetype at = 0;
    if (at < text.size() && isSign(text[at]))
        ++at;
    // Refuses an empty text, a lone sign, and anything left after the digits, such as "1.5" or
    // "12a".
    if (!skipDigits(text, at) || at != text.size())
        return fallback;
    const std::string digits = withoutPlus(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The scan sets no limit on length, so 9223372036854775808, one above the 64-bit maximum, gets
    // this far and falls back here.
    if (error != std::errc() || end != digits.data() + digits.size())
        return fallback;
    return value;
}

double parseDouble(QStringView text, double fallback)
{
    text = text.trimmed();
    qsizetype at = 0;
    if (at < text.size() && isSign(text[at]))
        ++at;
    const bool whole = skipDigits(text, at);
    bool fraction = false;
    // Digits may be missing on one side of the point but not on both: "5." and ".5" pass, while
    // "." leaves whole and fraction false and falls back.
    if (at < text.size() && text[at] == QLatin1Char('.')) {
        ++at;
        fraction = skipDigits(text, at);
    }
    if (!whole && !fraction)
        return fallback;
    // Once the exponent letter is there, digits must follow: "1e3" reads as 1000, while "1e" and
    // "1e+" fall back instead of reading as 1.
    if (at < text.size() && (text[at] == QLatin1Char('e') || text[at] == QLatin1Char('E'))) {
        ++at;
        if (at < text.size() && isSign(text[at]))
            ++at;
        if (!skipDigits(text, at))
            return fallback;
    }
    if (at != text.size())
        return fallback;
    const std::string number = withoutPlus(text);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Reached with valid grammar, so this catches range errors such as "1e999".
    if (error != std::errc() || end != number.data() + number.size())
        return fallback;
    return value;
}

SettingsFieldTexts fieldTexts(const AppSettings &settings)
{
    // Designated initialisers must follow the order in which SettingsFieldTexts declares its
    // members, so reordering the struct means reordering this list and the one in textsOf.
    return SettingsFieldTexts{
        .backendUrl = settings.backendUrl,
        .centralApiUrl = settings.centralApiUrl,
        .symbol = settings.symbol,
        .lotSize = format::shortestReal(settings.lotSize),
        .slPips = format::shortestReal(settings.slPips),
        .tpPips = format::shortestReal(settings.tpPips),
        .pollIntervalSeconds = QString::number(settings.pollIntervalSeconds),
        .autoTradeCooldownMinutes = QString::number(settings.autoTradeCooldownMinutes),
    };
}

AppSettings::Changes changesFrom(const SettingsFieldTexts &texts, const AppSettings &current)
{
    // An emptied address or symbol would leave nothing to talk to or trade, so it keeps the
    // current value; an emptied backend URL is stored as it is, and the trading screens then
    // show the failed requests.
    const QString centralApiUrl = texts.centralApiUrl.trimmed();
    const QString symbol = texts.symbol.trimmed();
    AppSettings::Changes changes;
    changes.backendUrl = texts.backendUrl.trimmed();
    changes.centralApiUrl = centralApiUrl.isEmpty() ? current.centralApiUrl : centralApiUrl;
    changes.symbol = symbol.isEmpty() ? current.symbol : symbol;
    // A text that does not parse leaves the number as it is: "0,05" with 0.01 in force gives 0.01.
    changes.lotSize = parseDouble(texts.lotSize, current.lotSize);
    changes.slPips = parseDouble(texts.slPips, current.slPips);
    changes.tpPips = parseDouble(texts.tpPips, current.tpPips);
    // The clamp covers the fallback too. Typing 1 gives 2 and 900 gives 300, and an unreadable
    // text with 600 in force also gives 300.
    changes.pollIntervalSeconds = clamped(parseInt(texts.pollIntervalSeconds, current.pollIntervalSeconds),
                                          minPollIntervalSeconds, maxPollIntervalSeconds);
    // Same order for the cool-down: 0 becomes 1 and 2000 becomes 1440.
    changes.autoTradeCooldownMinutes =
        clamped(parseInt(texts.autoTradeCooldownMinutes, current.autoTradeCooldownMinutes), minCooldownMinutes,
                maxCooldownMinutes);
    return changes;
}

QVariantMap toQml(const AppSettings::Changes &changes)
{
    // A field that is not set gets no key at all, rather than a null value. The keys must stay
    // spelled as withChanges compares them, because it throws on an unknown name, and it checks
    // the value types strictly too.
    QVariantMap map;
    if (changes.backendUrl)
        map.insert(QStringLiteral("backendUrl"), *changes.backendUrl);
    if (changes.centralApiUrl)
        map.insert(QStringLiteral("centralApiUrl"), *changes.centralApiUrl);
    if (changes.symbol)
        map.insert(QStringLiteral("symbol"), *changes.symbol);
    if (changes.lotSize)
        map.insert(QStringLiteral("lotSize"), *changes.lotSize);
    if (changes.slPips)
        map.insert(QStringLiteral("slPips"), *changes.slPips);
    if (changes.tpPips)
        map.insert(QStringLiteral("tpPips"), *changes.tpPips);
    if (changes.pollIntervalSeconds)
        map.insert(QStringLiteral("pollIntervalSeconds"), *changes.pollIntervalSeconds);
    if (changes.autoTradeCooldownMinutes)
        map.insert(QStringLiteral("autoTradeCooldownMinutes"), *changes.autoTradeCooldownMinutes);
    // changesFrom never sets this one, so a map made from a form save has no such key.
    if (changes.autoTradeEnabled)
        map.insert(QStringLiteral("autoTradeEnabled"), *changes.autoTradeEnabled);
    return map;
}

} // namespace settings_form

namespace {

SettingsFieldTexts textsOf(const QVariantMap &texts)
{
    // A missing key yields an invalid variant, whose toString is empty. In changesFrom that keeps
    // the current value of every field except backendUrl, which becomes empty.
    const auto text = [&texts](const char *name) { return texts.value(QLatin1String(name)).toString(); };
    return SettingsFieldTexts{
        .backendUrl = text("backendUrl"),
        .centralApiUrl = text("centralApiUrl"),
        .symbol = text("symbol"),
        .lotSize = text("lotSize"),
        .slPips = text("slPips"),
        .tpPips = text("tpPips"),
        .pollIntervalSeconds = text("pollIntervalSeconds"),
        .autoTradeCooldownMinutes = text("autoTradeCooldownMinutes"),
    };
}

} // namespace

qint64 QmlSettingsForm::parseInt(const QString &text, qint64 fallback)
{
    return settings_form::parseInt(text, fallback);
}

double QmlSettingsForm::parseDouble(const QString &text, double fallback)
{
    return settings_form::parseDouble(text, fallback);
}

QVariant QmlSettingsForm::fieldTexts(TradingProvider *trading)
{
    // An empty map still lets the screen read its members; each one is then undefined.
    if (!trading) {
        qWarning("SettingsForm.fieldTexts: no trading holder given");
        return QVariantMap();
    }
    const SettingsFieldTexts texts = settings_form::fieldTexts(trading->settings());
    return QVariantMap{
        {QStringLiteral("backendUrl"), texts.backendUrl},
        {QStringLiteral("centralApiUrl"), texts.centralApiUrl},
        {QStringLiteral("symbol"), texts.symbol},
        {QStringLiteral("lotSize"), texts.lotSize},
        {QStringLiteral("slPips"), texts.slPips},
        {QStringLiteral("tpPips"), texts.tpPips},
        {QStringLiteral("pollIntervalSeconds"), texts.pollIntervalSeconds},
        {QStringLiteral("autoTradeCooldownMinutes"), texts.autoTradeCooldownMinutes},
    };
}

QVariant QmlSettingsForm::changes(const QVariantMap &texts, TradingProvider *trading)
{
    // No holder means no current settings to fall back on: changing nothing is the safe answer.
    if (!trading) {
        qWarning("SettingsForm.changes: no trading holder given");
        return QVariantMap();
    }
    // Only works out the map; nothing is stored until the caller hands it to the holder.
    return settings_form::toQml(settings_form::changesFrom(textsOf(texts), trading->settings()));
}

} // namespace brevenor
