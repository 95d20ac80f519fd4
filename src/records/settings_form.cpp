// SPDX-License-Identifier: MIT
#include "records/settings_form.h"

#include "format/format.h"

#include <QHostAddress>
#include <QUrl>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>
#include <variant>

namespace brevenor {
namespace settings_form {
namespace {

// Turns settings into the text of form fields and back again. The order of fields() ties each
// table row to its text: textOf writes one setting out, and settingsFrom reads the whole list back
// over the current settings. The two number readers first walk the text with the small helpers
// here to check its shape and only then hand it to std::from_chars, so a text that fails either
// step gives the fallback, which settingsFrom sets to the value in force. The address check stands
// apart from that path.
bool isDigit(QChar c)
{
    // QChar::isDigit would also accept digits of other scripts, which std::from_chars cannot read.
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
    // Both callers have checked the shape by now, so only ASCII is left and toLatin1 loses
    // nothing.
    return text.toLatin1().toStdString();
}

int clamped(std::int64_t value, int low, int high)
{
    // Clamped in 64 bits before narrowing: 4294967301 cast to int first would turn into 5 and pass
    // as in range.
    return static_cast<int>(std::clamp<std::int64_t>(value, low, high));
}

} // namespace

std::int64_t parseInt(QStringView text, std::int64_t fallback)
{
    text = text.trimmed();
    qsizetype at = 0;
    if (at < text.size() && isSign(text[at]))
        ++at;
    // Refuses "" and "+", which have no digit, and "12a", where the walk stops at 2 of 3.
    if (!skipDigits(text, at) || at != text.size())
        return fallback;
    const std::string digits = withoutPlus(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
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
    if (at < text.size() && text[at] == QLatin1Char('.')) {
        ++at;
        fraction = skipDigits(text, at);
    }
    // "5." and ".5" pass, a lone "." does not.
    if (!whole && !fraction)
        return fallback;
    if (at < text.size() && (text[at] == QLatin1Char('e') || text[at] == QLatin1Char('E'))) {
        ++at;
        if (at < text.size() && isSign(text[at]))
            ++at;
        // An exponent without digits, as in "1e+", refuses the whole text rather than reading it
        // as 1.
        if (!skipDigits(text, at))
            return fallback;
    }
    if (at != text.size())
        return fallback;
    const std::string number = withoutPlus(text);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size())
        return fallback;
    return value;
}

bool travelsInTheClear(QStringView address)
{
    const QUrl url(address.trimmed().toString());
    // QUrl gives the scheme and the host in lower case, and an IPv6 host without its brackets.
    if (!url.isValid() || url.scheme() != QLatin1String("http"))
        return false;
    QString host = url.host();
    // "localhost." is the same name, written out to the root.
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    if (host.isEmpty() || host == QLatin1String("localhost"))
        return false;
    // QHostAddress parses literal addresses and looks no name up: a host name gives a null
    // address, which is not loopback, so it counts as crossing the network.
    return !QHostAddress(host).isLoopback();
}

const QList<const SettingsField *> &fields()
{
    // Built on the first call and kept; the pointers stay valid because settingsFields has static
    // storage.
    static const QList<const SettingsField *> shown = [] {
        QList<const SettingsField *> list;
        for (const SettingsField &field : settingsFields) {
            if (field.form)
                list << &field;
        }
        return list;
    }();
    return shown;
}

QString textOf(const SettingsField &field, const AppSettings &settings)
{
    return std::visit(
        [&settings](const auto &slot) {
            const auto &value = settings.*slot.member;
            using T = std::remove_cvref_t<decltype(value)>;
            // std::visit needs one return type for every slot, so each branch has to yield a
            // QString.
            if constexpr (std::is_same_v<T, QString>)
                return value;
            else if constexpr (std::is_same_v<T, double>)
                return format::shortestReal(value);
            else if constexpr (std::is_same_v<T, int>)
                return QString::number(value);
            else
                return value ? QStringLiteral("true") : QStringLiteral("false");
        },
        field.slot);
}

AppSettings settingsFrom(const QStringList &texts, const AppSettings &current)
{
    AppSettings updated = current;
    for (qsizetype row = 0; row < fields().size(); ++row) {
        const SettingsField &field = *fields().at(row);
        // value() gives an empty string past the end of a short list, which is then read like an
        // emptied field.
        const QString text = texts.value(row);
        std::visit(
            [&](const auto &slot) {
                const auto &now = current.*slot.member;
                using T = std::remove_cvref_t<decltype(now)>;
                if constexpr (std::is_same_v<T, QString>) {
                    const QString trimmed = text.trimmed();
                    updated.*slot.member = trimmed.isEmpty() && field.emptyKeepsCurrent ? now : trimmed;
                } else if constexpr (std::is_same_v<T, double>) {
                    updated.*slot.member = parseDouble(text, now);
                } else if constexpr (std::is_same_v<T, int>) {
                    // The bounds are there to dereference because wellFormed demands them of every
                    // whole number on the form. The fallback is clamped too: a stored interval of
                    // 1 is saved as 2 even if its text cannot be read.
                    updated.*slot.member = clamped(parseInt(text, now), field.bounds->low, field.bounds->high);
                } else {
                    // A switch's text is one of the two words; anything else keeps the setting.
                    if (text == QLatin1String("true") || text == QLatin1String("false"))
                        updated.*slot.member = text == QLatin1String("true");
                }
            },
            field.slot);
    }
    return updated;
}

} // namespace settings_form
} // namespace brevenor
