// SPDX-License-Identifier: MIT
// Feeds arbitrary text to the settings form's number parsing. The first byte picks how the
// rest becomes text: UTF-8, or raw UTF-16 units (lone surrogates and non-ASCII digits
// included). Besides sanitizer faults it checks that an accepted number does not depend on the
// fallback and reads back from its own text form unchanged.
#include "format/format.h"
#include "fuzz_require.h"
#include "records/settings_form.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace form = brevenor::settings_form;

namespace {

QString textFrom(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return {};
    const char *const bytes = reinterpret_cast<const char *>(data + 1);
    const qsizetype length = static_cast<qsizetype>(size - 1);
    if (data[0] & 1)
        return QString::fromUtf8(bytes, length);
    QString text(length / 2, Qt::Uninitialized);
    std::memcpy(text.data(), bytes, static_cast<std::size_t>(length / 2) * sizeof(QChar));
    return text;
}

void checkInt(const QString &text)
{
    constexpr std::int64_t first = -4242;
    constexpr std::int64_t second = 777;
    const std::int64_t a = form::parseInt(text, first);
    const std::int64_t b = form::parseInt(text, second);
    if (a == first && b == second)
        return; // refused, whatever the fallback
    require(a == b);
    require(form::parseInt(QString::number(a), first + second) == a);
}

void checkDouble(const QString &text)
{
    constexpr double first = -77.25;
    constexpr double second = 31.5;
    const double a = form::parseDouble(text, first);
    const double b = form::parseDouble(text, second);
    if (a == first && b == second)
        return;
    require(a == b && std::isfinite(a));
    require(form::parseDouble(brevenor::format::shortestReal(a), first + second) == a);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = textFrom(data, size);
    checkInt(text);
    checkDouble(text);
    return 0;
}
