// SPDX-License-Identifier: MIT
#include "format/format.h"

#include "format/plain_text.h"

#include <QCoreApplication>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace brevenor::format {
namespace {

// Shortest round-trip digits of a finite, non-zero |value| with its decimal exponent, such
// that value = 0.d1d2d3... × 10^(exponent+1) — i.e. scientific d1.d2d3 × 10^exponent.
struct Digits
{
    std::string digits;
    int exponent = 0;
};

Digits shortestDigits(double magnitude)
{
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::scientific);
    const std::string text(buffer.data(), result.ptr);
    const auto e = text.find('e');
    Digits out;
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            out.digits.push_back(text[i]);
    }
    out.exponent = std::atoi(text.c_str() + e + 1);
    return out;
}

std::string realText(double value, bool wholeSuffix)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    const std::string sign = std::signbit(value) ? "-" : "";
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0)
        return sign + (wholeSuffix ? "0.0" : "0");

    const Digits d = shortestDigits(magnitude);
    const int count = static_cast<int>(d.digits.size());
    if (magnitude >= 1e21 || magnitude < 1e-6) {
        std::string mantissa = d.digits.substr(0, 1);
        if (count > 1)
            mantissa += "." + d.digits.substr(1);
        return sign + mantissa + "e" + (d.exponent >= 0 ? "+" : "-") + std::to_string(std::abs(d.exponent));
    }
    std::string text;
    if (d.exponent < 0) {
        text = "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
    } else if (count <= d.exponent + 1) {
        text = d.digits + std::string(static_cast<std::size_t>(d.exponent + 1 - count), '0');
        if (wholeSuffix)
            text += ".0";
    } else {
        text = d.digits.substr(0, static_cast<std::size_t>(d.exponent + 1)) + "."
            + d.digits.substr(static_cast<std::size_t>(d.exponent + 1));
    }
    return sign + text;
}

void appendTextForm(const nlohmann::ordered_json &value, QString &out)
{
    using Type = nlohmann::ordered_json::value_t;
    switch (value.type()) {
    case Type::null:
    case Type::discarded:
        out += QLatin1String("null");
        return;
    case Type::boolean:
        out += value.get<bool>() ? QLatin1String("true") : QLatin1String("false");
        return;
    case Type::string:
        out += withoutFormatCharacters(QString::fromStdString(value.get_ref<const std::string &>()));
        return;
    case Type::number_integer:
        out += QString::number(value.get<std::int64_t>());
        return;
    case Type::number_unsigned:
        out += QString::number(value.get<std::uint64_t>());
        return;
    case Type::number_float:
        out += QString::fromStdString(realText(value.get<double>(), true));
        return;
    case Type::array: {
        out += QLatin1Char('[');
        bool first = true;
        for (const auto &item : value) {
            if (!first)
                out += QLatin1String(", ");
            first = false;
            appendTextForm(item, out);
        }
        out += QLatin1Char(']');
        return;
    }
    case Type::object: {
        out += QLatin1Char('{');
        bool first = true;
        for (const auto &[name, member] : value.items()) {
            if (!first)
                out += QLatin1String(", ");
            first = false;
            out += withoutFormatCharacters(QString::fromStdString(name));
            out += QLatin1String(": ");
            appendTextForm(member, out);
        }
        out += QLatin1Char('}');
        return;
    }
    case Type::binary:
        out += QLatin1String("[binary]");
        return;
    }
}

std::string toFixed(double value, int precision)
{
    std::array<char, 400> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, precision);
    return std::string(buffer.data(), result.ptr);
}

// True when `decimals` places write the double exactly: every further digit of its binary value
// is zero. Forty more places are far past the last non-zero digit a near miss could have at the
// magnitudes where such a tie can show.
bool isExactlyWritten(double value, int decimals)
{
    const std::string longer = toFixed(value, decimals + 40);
    return longer.find_first_not_of('0', longer.size() - 40) == std::string::npos;
}

// Rounds |value| to `decimals` places with exact ties going away from zero. to_chars rounds
// correctly but breaks exact ties to even, so a tie (the value has exactly one more decimal,
// a 5) is rounded up by hand.
std::string roundAwayFromZero(double value, int decimals)
{
    if (!std::isfinite(value))
        return realText(value, false);
    const std::string extra = toFixed(value, decimals + 1);
    if (extra.back() == '5' && isExactlyWritten(value, decimals + 1)) {
        // Add one unit in the last kept place to the truncated text, carrying through digits.
        std::string kept = extra.substr(0, extra.size() - 1);
        if (decimals == 0)
            kept.pop_back(); // the decimal point
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0; --i) {
            char &c = kept[static_cast<std::size_t>(i)];
            if (c == '.')
                continue;
            if (c == '-')
                break;
            if (c == '9') {
                c = '0';
                continue;
            }
            ++c;
            return kept;
        }
        kept.insert(static_cast<std::size_t>(i + 1), "1");
        return kept;
    }
    return toFixed(value, decimals);
}

} // namespace

QString jsonTextForm(const nlohmann::ordered_json &value)
{
    QString out;
    appendTextForm(value, out);
    return out;
}

QString shortestReal(double value)
{
    return QString::fromStdString(realText(value, true));
}

// A rounding backend can send -0.0 for a flat profit or confidence; shown, that reads as a loss
// ("-0.00", "-0%"). Adding +0.0 turns negative zero into zero and leaves every other value as it
// is, so a small loss that rounds to zero keeps its sign.
QString fixed2(double value)
{
    return QString::fromStdString(roundAwayFromZero(value + 0.0, 2));
}

QString percent(double fraction)
{
    // A percentage is a share, never a loss: one that rounds to zero from below is zero.
    const std::string whole = roundAwayFromZero(fraction * 100.0 + 0.0, 0);
    return QString::fromStdString(whole == "-0" ? std::string("0") : whole) + QLatin1Char('%');
}

QString updatedAt(const QDateTime &loadedAt, const QDateTime &now)
{
    const QDateTime local = loadedAt.toLocalTime();
    const bool today = local.date() == now.toLocalTime().date();
    return QCoreApplication::translate("Staleness", "Last updated %1")
        .arg(local.toString(today ? QStringLiteral("HH:mm:ss") : QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

} // namespace brevenor::format
