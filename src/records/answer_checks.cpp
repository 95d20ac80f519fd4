// SPDX-License-Identifier: MIT
#include "records/answer_checks.h"

#include "format/format.h"

#include <cmath>

namespace brevenor::checks {
namespace {

// "ticket #7001 has profit" or, for a record of its own, "balance".
QString subject(const QString &row, const char *member)
{
    const QString name = QString::fromLatin1(member);
    return row.isEmpty() ? name : row + QStringLiteral(" has ") + name;
}

// Has to run before any range test: NaN > limit and NaN <= 0 are both false, so a NaN would
// otherwise pass both amount and volume.
void finite(const QString &row, const char *member, double value)
{
    if (std::isfinite(value))
        return;
    const QString name = QString::fromLatin1(member);
    throw RefusedAnswer(row.isEmpty()
                            ? name + QStringLiteral(" is not a finite number")
                            : row + QStringLiteral(" has a ") + name + QStringLiteral(" that is not a finite number"));
}

} // namespace

QString ticketRow(double ticket)
{
    // Fixed notation without decimals, because the default form keeps six digits and would show
    // 7001234 as 7.00123e+06.
    return QStringLiteral("ticket #") + QString::number(ticket, 'f', 0);
}

void amount(const QString &row, const char *member, double value)
{
    finite(row, member, value);
    // The magnitude is compared, so -2e12 is refused like 2e12, while exactly 1e12 still passes.
    if (std::abs(value) > plausibleMagnitude) {
        // In exponent form: 1e+308 reads better than its 309 digits.
        const auto compact = [](double number) { return QString::number(number, 'g', 6); };
        throw RefusedAnswer(subject(row, member) + QLatin1Char(' ') + compact(value)
                            + QStringLiteral(", beyond any real price or account (the limit is ")
                            + compact(plausibleMagnitude) + QLatin1Char(')'));
    }
}

void volume(const QString &row, double value)
{
    finite(row, "volume", value);
    // Tested before the upper limit so that zero or a negative count gets its own reason; -2e12
    // lots is reported as not above zero rather than as too large.
    if (value <= 0) {
        throw RefusedAnswer(subject(row, "volume") + QLatin1Char(' ') + format::shortestReal(value)
                            + QStringLiteral(", which is not above zero"));
    }
    amount(row, "volume", value);
}

} // namespace brevenor::checks
