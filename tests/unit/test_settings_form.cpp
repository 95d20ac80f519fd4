// SPDX-License-Identifier: MIT
#include "records/settings_form.h"
#include "support/test_main.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <variant>

using brevenor::AppSettings;
using brevenor::SettingsField;
namespace form = brevenor::settings_form;

namespace {

// Away from every default and every bound, so a fallback to the defaults or a clamp that
// fires without cause shows.
const AppSettings current{
    .backendUrl = QStringLiteral("http://127.0.0.1:8100"),
    .centralApiUrl = QStringLiteral("http://127.0.0.1:8101/base"),
    .symbol = QStringLiteral("XAGUSD"),
    .lotSize = 0.07,
    .slPips = 250.5,
    .tpPips = 480.0,
    .pollIntervalSeconds = 7,
    .autoTradeCooldownMinutes = 33,
    .desktopNotifications = false,
    .autoTradeEnabled = true,
};

// Gives one text per field in the order of form::fields(), so an index into the list is also the
// field's row. settingsFrom() takes its texts in that same order, which lets saveRules() swap a
// single entry by row number.
QStringList textsOf(const AppSettings &settings)
{
    QStringList texts;
    for (const SettingsField *field : form::fields())
        texts << form::textOf(*field, settings);
    return texts;
}

// The row of the field the screen shows under `objectName`, or -1.
qsizetype rowOf(const QString &objectName)
{
    for (qsizetype row = 0; row < form::fields().size(); ++row) {
        if (objectName == QLatin1String(form::fields().at(row)->form->objectName))
            return row;
    }
    // An unknown name must not be used as an index: saveRules() checks for -1 before it writes
    // into the list of texts.
    return -1;
}

// `settings` with the field of `row` set to `value`, converted to the field's type.
AppSettings withField(AppSettings settings, qsizetype row, const QVariant &value)
{
    // The slot is a variant whose alternatives each name a Type and hold a pointer to a member of
    // AppSettings. The lambda is compiled for each alternative, so a new kind of slot must offer
    // both names too. It writes to the by-value parameter, and the caller's settings stay as they
    // were.
    std::visit(
        [&](const auto &slot) {
            using T = typename std::remove_cvref_t<decltype(slot)>::Type;
            // A variant that cannot be converted gives a default-constructed T, such as 0 or an
            // empty string, and no error. The expected values in the saveRules() table therefore
            // have to suit the field's type.
            settings.*slot.member = value.value<T>();
        },
        form::fields().at(row)->slot);
    return settings;
}

} // namespace

// Qt Test pairs slots by name: one ending in _data fills a table, and the slot without that ending
// runs once for each row. Rename both together, or QFETCH finds no columns.
class SettingsFormTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parseInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        // No row spells this number, so getting it back can only mean that the text was refused.
        const qint64 fallback = -4242;
        // The cast is needed because a row's value must have exactly the column's type; a plain 42
        // is an int and would fail the table's type check.
        QTest::newRow("digits") << "42" << qint64(42);
        QTest::newRow("white space around") << " \t 7 \n" << qint64(7);
        QTest::newRow("plus sign") << "+5" << qint64(5);
        QTest::newRow("minus sign") << "-3" << qint64(-3);
        QTest::newRow("leading zeros") << "007" << qint64(7);
        QTest::newRow("int64 max") << "9223372036854775807" << std::numeric_limits<qint64>::max();
        // The magnitude of the minimum is one more than the maximum, so a parser that reads the
        // digits as a positive qint64 and then negates them would fail here.
        QTest::newRow("int64 min") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
        // One above the maximum. A number that does not fit gives the fallback; it is neither
        // wrapped nor pulled back to the limit.
        QTest::newRow("beyond int64") << "9223372036854775808" << fallback;
        QTest::newRow("far beyond int64") << "-99999999999999999999999" << fallback;
        QTest::newRow("fraction") << "10.5" << fallback;
        // The spelling decides, not the value: 10.0 is a whole number and 1e2 is 100, yet a point
        // or an exponent makes the text no integer.
        QTest::newRow("whole with point") << "10.0" << fallback;
        QTest::newRow("exponent") << "1e2" << fallback;
        QTest::newRow("hexadecimal") << "0x10" << fallback;
        QTest::newRow("empty") << "" << fallback;
        QTest::newRow("only spaces") << "   " << fallback;
        QTest::newRow("sign alone") << "-" << fallback;
        QTest::newRow("two signs") << "+-5" << fallback;
        QTest::newRow("space after sign") << "- 5" << fallback;
        // White space is dropped only at the ends, so a space used to group digits is refused and
        // not read as 1 or 1000.
        QTest::newRow("space inside") << "1 000" << fallback;
        QTest::newRow("trailing letter") << "12a" << fallback;
        // These are digits to Unicode, a three here and a five in the next row, but only ASCII
        // digits count.
        QTest::newRow("Arabic-Indic digit") << QStringLiteral("\u0663") << fallback;
        QTest::newRow("full-width digit") << QStringLiteral("\uFF15") << fallback;
    }
    void parseInt()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        // Must stay the same number as the fallback in parseInt_data(), or the rows for refused
        // texts fail.
        QCOMPARE(form::parseInt(text, -4242), expected);
    }

    void parseDouble_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        const double fallback = -77.25;
        QTest::newRow("fraction") << "0.05" << 0.05;
        QTest::newRow("shortest form reads back exactly") << "0.1" << 0.1;
        QTest::newRow("whole") << "300" << 300.0;
        QTest::newRow("white space around") << "  0.05\t" << 0.05;
        QTest::newRow("negative taken as typed") << "-0.5" << -0.5;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("plus sign") << "+2.5" << 2.5;
        // Unlike parseInt(), this parser takes exponents: 1e-2 is 0.01, and 2.5E+3 in the next row
        // is 2500.
        QTest::newRow("exponent") << "1e-2" << 0.01;
        QTest::newRow("exponent with plus, upper case") << "2.5E+3" << 2500.0;
        QTest::newRow("point without fraction") << "5." << 5.0;
        QTest::newRow("fraction without whole part") << ".5" << 0.5;
        QTest::newRow("largest double") << "1.7976931348623157e308" << std::numeric_limits<double>::max();
        // A comma is neither a decimal sign nor a grouping sign, so 0,05 is refused as a whole and
        // not cut short to 0.
        QTest::newRow("comma") << "0,05" << fallback;
        QTest::newRow("grouping comma") << "1,000.5" << fallback;
        QTest::newRow("point alone") << "." << fallback;
        QTest::newRow("exponent without digits") << "1e" << fallback;
        QTest::newRow("exponent alone") << "e5" << fallback;
        QTest::newRow("two points") << "1.2.3" << fallback;
        QTest::newRow("empty") << "" << fallback;
        // C's strtod() reads inf, nan and hexadecimal forms such as 0x1p3, which is 8. Here they
        // all give the fallback, so no typed word can bring in a value that is not finite.
        QTest::newRow("inf") << "inf" << fallback;
        QTest::newRow("Infinity") << "-Infinity" << fallback;
        QTest::newRow("nan") << "nan" << fallback;
        QTest::newRow("NaN") << "NaN" << fallback;
        QTest::newRow("hexadecimal") << "0x1p3" << fallback;
        // Converted as usual this would become infinity, and 1e-999 in the next row would become
        // 0. Both are refused, so a typed number never silently turns into one of those.
        QTest::newRow("overflow") << "1e999" << fallback;
        QTest::newRow("underflow") << "1e-999" << fallback;
        QTest::newRow("unit after number") << "0.5 lots" << fallback;
        QTest::newRow("Arabic-Indic digit") << QStringLiteral("\u0661.5") << fallback;
    }
    void parseDouble()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        const double parsed = form::parseDouble(text, -77.25);
        QCOMPARE(parsed, expected);
        // 0.0 and -0.0 compare equal, so only the sign bit shows that "0" is read as positive
        // zero.
        QCOMPARE(std::signbit(parsed), std::signbit(expected));
    }

    // Plain http is flagged only where it leaves this machine; loopback in every spelling is
    // local, and text that is no usable address has nothing to flag.
    void travelsInTheClear_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("warned");
        QTest::newRow("remote host") << "http://example.com" << true;
        QTest::newRow("remote host with port and path") << "http://accounts.example.com:8001/api" << true;
        QTest::newRow("scheme in capitals") << "HTTP://example.com" << true;
        QTest::newRow("private address is still remote") << "http://10.0.0.5" << true;
        QTest::newRow("unspecified address") << "http://0.0.0.0:8001" << true;
        QTest::newRow("remote IPv6") << "http://[2001:db8::1]:8001" << true;
        QTest::newRow("white space around") << "  http://example.com\t" << true;
        // What stands before the @ is user information; the host is example.com. A check of how
        // the text begins would take this for loopback, and the next two rows as well.
        QTest::newRow("credentials before the host") << "http://127.0.0.1@example.com" << true;
        QTest::newRow("loopback lookalike name") << "http://127.0.0.1.example.com" << true;
        QTest::newRow("localhost as a subdomain") << "http://localhost.example.com" << true;
        QTest::newRow("https") << "https://example.com" << false;
        QTest::newRow("HTTPS in capitals") << "HTTPS://example.com" << false;
        QTest::newRow("loopback") << "http://127.0.0.1:8000" << false;
        QTest::newRow("anywhere in 127/8") << "http://127.5.5.5" << false;
        QTest::newRow("IPv6 loopback") << "http://[::1]:80" << false;
        // The same address as ::1, so the host has to be compared as an address and not as text.
        QTest::newRow("IPv6 loopback written out") << "http://[0:0:0:0:0:0:0:1]" << false;
        QTest::newRow("localhost") << "http://localhost" << false;
        // Host names ignore case, and the dot at the end only marks the DNS root, so this is still
        // localhost.
        QTest::newRow("localhost in capitals, to the root") << "http://LOCALHOST./api" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no scheme") << "example.com" << false;
        QTest::newRow("no host") << "http://" << false;
        QTest::newRow("garbage") << "not an address" << false;
        QTest::newRow("space in the host") << "http://exa mple.com" << false;
    }
    void travelsInTheClear()
    {
        QFETCH(QString, address);
        // QTEST fetches the "warned" column itself, which is why only the address is fetched
        // above.
        QTEST(form::travelsInTheClear(address), "warned");
    }

    // Pins the order of the fields as well as their format: reals keep a decimal, as in 300.0,
    // while whole-number settings have none, as in 5. Auto-trade has no field and so no text here.
    void fieldTextsOfTheDefaults()
    {
        const QStringList expected{
            AppSettings::defaults.backendUrl,
            AppSettings::defaults.centralApiUrl,
            QStringLiteral("XAUUSD"),
            QStringLiteral("0.01"),
            QStringLiteral("300.0"),
            QStringLiteral("600.0"),
            QStringLiteral("5"),
            QStringLiteral("15"),
            QStringLiteral("true"),
        };
        QCOMPARE(textsOf(AppSettings::defaults), expected);
    }

    // Save without touching a field must store exactly what is in force, even for reals whose
    // text is long or uses an exponent, and for values outside the screen's bounds that the
    // store holds from elsewhere.
    void untouchedFieldsSaveTheSameSettings_data()
    {
        QTest::addColumn<double>("real");
        QTest::addColumn<int>("interval");
        // The sum is 0.30000000000000004, not 0.3, so the field's text must keep all 17
        // significant digits to read back as the same double.
        QTest::newRow("sum artefact") << 0.1 + 0.2 << 5;
        QTest::newRow("tiny, exponent form") << 1.5e-7 << 2;
        QTest::newRow("huge, exponent form") << 1.5e21 << 300;
        // Equality cannot tell this from 0.0; the sign bit check at the end of the test can.
        QTest::newRow("negative zero") << -0.0 << 60;
        QTest::newRow("negative") << -12.75 << 100;
    }
    void untouchedFieldsSaveTheSameSettings()
    {
        QFETCH(double, real);
        QFETCH(int, interval);
        // One number feeds three fields: -12.75 gives that lot size, a stop loss of 12.75 and a
        // take profit of -38.25.
        const AppSettings settings =
            current.copyWith({.lotSize = real, .slPips = -real, .tpPips = real * 3, .pollIntervalSeconds = interval});
        // The texts say nothing about auto-trade, so its value can only come from the second
        // argument.
        const AppSettings saved = form::settingsFrom(textsOf(settings), settings);
        QVERIFY(saved == settings);
        QCOMPARE(std::signbit(saved.lotSize), std::signbit(real));
    }

    // One field typed, the others untouched: only that setting changes, to what the rules give,
    // and auto-trade stays on.
    void saveRules_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        // Taking the value as a QVariant lets one column hold ints, doubles, strings and bools,
        // because each is converted at the call.
        const auto row = [](const char *name, const char *field, const QString &typed, const QVariant &stored) {
            QTest::newRow(name) << QString::fromLatin1(field) << typed << stored;
        };
        // The interval is held within 2 to 300 seconds: 1 becomes 2, and 1000 becomes 300.
        row("interval 1 rises to 2", "pollIntervalField", "1", 2);
        row("interval 2 kept", "pollIntervalField", "2", 2);
        row("interval 300 kept", "pollIntervalField", "300", 300);
        row("interval 1000 falls to 300", "pollIntervalField", "1000", 300);
        // Too big for an int but not for a qint64, so it counts as a number that is too high and
        // becomes 300. A parser limited to int would refuse it and keep 7.
        row("interval beyond int rises no higher than 300", "pollIntervalField", "99999999999", 300);
        row("interval negative rises to 2", "pollIntervalField", "-99999999999", 2);
        // No rounding to 10 or 11: text that is no whole number leaves the current 7.
        row("interval 10.5 keeps the current one", "pollIntervalField", "10.5", current.pollIntervalSeconds);
        row("interval emptied keeps the current one", "pollIntervalField", "", current.pollIntervalSeconds);
        row("interval with spaces", "pollIntervalField", "  12 ", 12);
        // The cool-down is held within 1 to 1440 minutes, the top being a full day.
        row("cool-down 0 rises to 1", "cooldownField", "0", 1);
        row("cool-down 1440 kept", "cooldownField", "1440", 1440);
        row("cool-down 5000 falls to 1440", "cooldownField", "5000", 1440);
        row("cool-down text keeps the current one", "cooldownField", "ten", current.autoTradeCooldownMinutes);
        row("lot size with comma keeps the current one", "lotSizeField", "0,05", current.lotSize);
        row("lot size in exponent form", "lotSizeField", "1e-2", 0.01);
        // The lot size has no bounds here, unlike the two whole-number fields: a negative number
        // or zero is stored as it stands.
        row("lot size negative taken as typed", "lotSizeField", "-0.5", -0.5);
        row("lot size zero taken as typed", "lotSizeField", "0", 0.0);
        row("stop loss with spaces", "slPipsField", " 150.5 ", 150.5);
        row("take profit nan keeps the current one", "tpPipsField", "nan", current.tpPips);
        row("symbol emptied keeps the current one", "symbolField", "", current.symbol);
        row("symbol of spaces keeps the current one", "symbolField", "   ", current.symbol);
        row("symbol trimmed", "symbolField", "  EURUSD ", QStringLiteral("EURUSD"));
        row("symbol keeps inner space", "symbolField", " XAU USD ", QStringLiteral("XAU USD"));
        // An emptied backend URL is a value of its own, while an emptied symbol or account server
        // keeps the current one. A null QString equals an empty one, so QString() matches either.
        row("backend URL emptied is stored empty", "backendUrlField", "", QString());
        row("backend URL of spaces is stored empty", "backendUrlField", " \t ", QString());
        row("backend URL trimmed", "backendUrlField", "  http://127.0.0.1:8000 ",
            QStringLiteral("http://127.0.0.1:8000"));
        row("account server emptied keeps the current one", "centralApiUrlField", "  ", current.centralApiUrl);
        row("notifications switched on", "desktopNotificationsSwitch", "true", true);
        row("notifications with another word keep the current state", "desktopNotificationsSwitch", "off",
            current.desktopNotifications);
        row("account server trimmed", "centralApiUrlField", " http://127.0.0.1:8001/api ",
            QStringLiteral("http://127.0.0.1:8001/api"));
    }
    void saveRules()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        const qsizetype row = rowOf(field);
        // A failed QVERIFY leaves the slot at once, so a misspelt field name never reaches the
        // list as index -1.
        QVERIFY(row >= 0);
        QStringList texts = textsOf(current);
        texts[row] = typed;

        const AppSettings saved = form::settingsFrom(texts, current);
        // Compares whole settings, so a change that spills into another field fails too. Typing 1
        // as the interval must give `current` with 2 seconds and nothing else changed.
        QVERIFY(saved == withField(current, row, stored));
        QVERIFY(saved.autoTradeEnabled);
    }
};

// The class with Q_OBJECT lives in this source file, so the moc output has to be included below
// its definition.
BREVENOR_TEST_MAIN(SettingsFormTest)
#include "test_settings_form.moc"
