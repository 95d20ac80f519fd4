// SPDX-License-Identifier: MIT
#include "format/format.h"
#include "format/format_qml.h"
#include "format/plain_text.h"
#include "support/test_main.h"

#include <limits>
#include <tuple>

using brevenor::format::fixed2;
using brevenor::format::jsonTextForm;
using brevenor::format::percent;
using brevenor::format::shortestReal;
using brevenor::format::withoutFormatCharacters;
using Json = nlohmann::ordered_json;

// Pins the exact text each formatting function gives. Qt Test runs a slot once for each row of the
// _data slot with the same name; values are streamed in the order of the addColumn calls, and
// QFETCH finds them by column name.
class FormatTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void withoutFormatCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("right-to-left override in a symbol") << QStringLiteral("XAU\u202eDSU") << "XAUDSU";
        // U+202A to U+202E, including U+202C, which only ends an embedding: a leftover end mark
        // would be as invisible as the rest.
        QTest::newRow("every embedding and override")
            << QStringLiteral("\u202aa\u202bb\u202cc\u202dd\u202ee") << "abcde";
        QTest::newRow("every isolate") << QStringLiteral("\u2066a\u2067b\u2068c\u2069") << "abc";
        QTest::newRow("marks") << QStringLiteral("a\u200eb\u200fc\u061cd") << "abcd";
        QTest::newRow("zero-width space, joiners, word joiner")
            << QStringLiteral("a\u200bb\u200cc\u200dd\u2060e") << "abcde";
        QTest::newRow("soft hyphen and byte-order mark") << QStringLiteral("\ufeffgo\u00adld") << "gold";
        // The family emoji falls apart into its three people: all of them stay in sight.
        QTest::newRow("joiner in an emoji sequence") << QStringLiteral("\U0001F468\u200d\U0001F469\u200d\U0001F467")
                                                     << QStringLiteral("\U0001F468\U0001F469\U0001F467");
        // These characters lie above U+FFFF and take two UTF-16 units each, so the filter has to
        // judge whole code points. The flag at the front is also a surrogate pair, and it has to
        // stay.
        QTest::newRow("tag characters beyond the basic plane")
            << QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E007F x") << QStringLiteral("\U0001F3F4 x");
        QTest::newRow("only format characters") << QStringLiteral("\u202e\u2066") << "";
        QTest::newRow("empty") << QString() << "";
        // What stays: visible text of every kind, markup as text, spacing and combining marks.
        QTest::newRow("markup is text") << R"(<img src="http://127.0.0.2/x.png"> <b>&amp;)"
                                        << R"(<img src="http://127.0.0.2/x.png"> <b>&amp;)";
        // Only the invisible controls go. Letters that run right to left by themselves are visible
        // text and keep their order in memory.
        QTest::newRow("right-to-left letters") << QStringLiteral("\u0630\u0647\u0628 \u05d6\u05d4\u05d1")
                                               << QStringLiteral("\u0630\u0647\u0628 \u05d6\u05d4\u05d1");
        // The e and its accent U+0301 stay two code points, so the text is not normalised on the
        // way, and U+00A0 is not turned into a plain space.
        QTest::newRow("emoji, combining accent, no-break space")
            << QStringLiteral("\U0001F947 e\u0301\u00a0\U0001F468")
            << QStringLiteral("\U0001F947 e\u0301\u00a0\U0001F468");
        // Half a pair followed by an ordinary letter: it must neither swallow the x nor stop the
        // search, as the override after it still goes. It is built from a QChar because a literal
        // cannot name a lone surrogate.
        QTest::newRow("lone surrogate kept") << QString(QChar(0xd83d)) + "x\u202e" << QString(QChar(0xd83d)) + "x";
    }
    void withoutFormatCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The leading :: is needed. Inside the class the plain name means this test slot, which
        // hides the function brought in by the using line; the other tests named after their
        // function do the same.
        QCOMPARE(::withoutFormatCharacters(text), expected);
    }

    // The left column is JSON source and not a value, so a row covers the parser's choice between
    // integer, unsigned and real as well as the writing.
    void jsonTextForm_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("string without quotes") << R"("No high-confluence setup")"
                                               << "No high-confluence setup";
        QTest::newRow("integer") << "123"
                                 << "123";
        QTest::newRow("negative integer") << "-7"
                                          << "-7";
        // This is 2^53 + 1, which a double cannot hold. Passing through one would give
        // 9007199254740992, so integers have to be written from their integer form.
        QTest::newRow("integer beyond 2^53") << "9007199254740993"
                                             << "9007199254740993";
        QTest::newRow("unsigned beyond int64") << "18446744073709551615"
                                               << "18446744073709551615";
        // The .0 stays, which keeps a real apart from an integer: 300.0 is not shortened to 300.
        QTest::newRow("whole real") << "300.0"
                                    << "300.0";
        QTest::newRow("real") << "2345.6"
                              << "2345.6";
        QTest::newRow("shortest round trip") << "0.1"
                                             << "0.1";
        QTest::newRow("sum artefact kept") << "0.30000000000000004"
                                           << "0.30000000000000004";
        // Reals are written out in full up to here, with .0 added. The next row is the first on
        // the other side of the limit, where the exponent form has a plus sign and no .0.
        QTest::newRow("below 1e21 is fixed") << "1e20"
                                             << "100000000000000000000.0";
        QTest::newRow("1e21 is exponent") << "1e21"
                                          << "1e+21";
        QTest::newRow("1.5e21") << "1.5e21"
                                << "1.5e+21";
        // The lower limit belongs to the fixed form: 1e-6 is written out, while 1e-7 keeps its
        // exponent.
        QTest::newRow("1e-6 is fixed") << "1e-6"
                                       << "0.000001";
        QTest::newRow("below 1e-6 is exponent") << "1e-7"
                                                << "1e-7";
        QTest::newRow("1.5e-7") << "1.5e-7"
                                << "1.5e-7";
        QTest::newRow("huge exponent") << "1.7976931348623157e308"
                                       << "1.7976931348623157e+308";
        // The smallest double above zero. One digit is enough to read it back, since its
        // neighbours are zero and about 1e-323.
        QTest::newRow("tiny denormal") << "5e-324"
                                       << "5e-324";
        // The sign survives here, whereas fixed2 and percent drop it for the same value.
        QTest::newRow("negative zero") << "-0.0"
                                       << "-0.0";
        QTest::newRow("true") << "true"
                              << "true";
        QTest::newRow("false") << "false"
                               << "false";
        QTest::newRow("null") << "null"
                              << "null";
        // Strings lose their quotes inside a container too, so the text "a" shows as a bare a
        // between the commas.
        QTest::newRow("array") << R"([1, "a", 2.5, null])"
                               << "[1, a, 2.5, null]";
        QTest::newRow("empty array") << "[]"
                                     << "[]";
        // Needs the ordered JSON type: the default one sorts its keys and would put a before z.
        // Keys are written without quotes, like the strings.
        QTest::newRow("object in member order") << R"({"z": 1, "a": {"loc": ["body", "password"]}})"
                                                << "{z: 1, a: {loc: [body, password]}}";
        QTest::newRow("422 detail list") << R"([{"loc":["body","email"],"msg":"field required"}])"
                                         << "[{loc: [body, email], msg: field required}]";
    }
    void jsonTextForm()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(::jsonTextForm(Json::parse(json.toStdString())), expected);
    }

    // The same limits for fixed and exponent form as the reals in JSON, reached here from a double
    // without a parser.
    void shortestReal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lot") << 0.01 << "0.01";
        QTest::newRow("whole pips") << 300.0 << "300.0";
        QTest::newRow("half pips") << 250.5 << "250.5";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("1e21") << 1e21 << "1e+21";
        QTest::newRow("1e-7") << 1e-7 << "1e-7";
        QTest::newRow("negative") << -2.5 << "-2.5";
        // Only this test can cover infinity, because no JSON number gives it; the last test of
        // this class shows the reader refusing 1e400.
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "Infinity";
    }
    void shortestReal()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(::shortestReal(value), expected);
    }

    // Rounding goes by the exact binary value that the double holds, and a true tie goes away from
    // zero. Several rows look like ties in decimal but are not ties in binary.
    void fixed2_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << 2345.6 << "2345.60";
        QTest::newRow("no grouping") << 1234567.891 << "1234567.89";
        // 0.125 is one eighth and is held exactly, so it really lies halfway between 0.12 and
        // 0.13. Rounding to the even digit would give 0.12.
        QTest::newRow("exact tie away from zero") << 0.125 << "0.13";
        QTest::newRow("negative exact tie") << -0.125 << "-0.13";
        QTest::newRow("tie that carries") << 9.995 << "9.99"; // 9.995 is stored below the tie
        QTest::newRow("above the tie carries") << 99.995000000000004547 << "100.00";
        // The double lies just under 2.675, so 2.67 is right. Multiplying by 100 first would round
        // to exactly 267.5 and end up as 2.68.
        QTest::newRow("not a tie: binary value below") << 2.675 << "2.67";
        // A value below zero keeps its minus even when the digits round to nothing. Negative zero,
        // further down, is not below zero and shows none.
        QTest::newRow("negative keeps sign") << -0.004 << "-0.00";
        QTest::newRow("loss") << -12.5 << "-12.50";
        QTest::newRow("zero") << 0.0 << "0.00";
        QTest::newRow("negative zero is zero") << -0.0 << "0.00";
        QTest::newRow("large") << 1e21 << "1000000000000000000000.00";
    }
    void fixed2()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(::fixed2(value), expected);
    }

    // Unlike fixed2 this rounds the product with 100, not the exact stored value, and drops the
    // minus when the result is zero.
    void percent_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.73") << 0.73 << "73%";
        // Fractions above one are not capped, and the next row shows that those below zero are not
        // raised to zero.
        QTest::newRow("over one") << 1.37 << "137%";
        QTest::newRow("negative") << -0.1 << "-10%";
        QTest::newRow("half rounds away") << 0.005 << "1%";
        QTest::newRow("zero") << 0.0 << "0%";
        QTest::newRow("negative zero is zero") << -0.0 << "0%";
        QTest::newRow("rounds to zero from below") << -0.004 << "0%";
        QTest::newRow("rounds to one from below") << -0.005 << "-1%";
        // The stored fraction lies a little under 0.995, so rounding its exact value would give
        // 99%. The multiplication itself rounds to 99.5, and the half then goes up.
        QTest::newRow("exact half carries") << 0.995 << "100%"; // 0.995 * 100 is 99.5 exactly
    }
    void percent()
    {
        QFETCH(double, fraction);
        QFETCH(QString, expected);
        QCOMPARE(::percent(fraction), expected);
    }

    // The stale mark names the day only when it is not today's.
    void updatedAt_data()
    {
        QTest::addColumn<QDateTime>("loadedAt");
        QTest::addColumn<QString>("expected");
        QTest::newRow("earlier today") << QDateTime(QDate(2024, 3, 1), QTime(0, 0, 1)) << "Last updated 00:00:01";
        // Only some nine hours lie between this time and the moment it is compared with, so the
        // calendar day decides and not the age.
        QTest::newRow("yesterday") << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))
                                   << "Last updated 2024-02-29 23:59:59";
    }
    void updatedAt()
    {
        QFETCH(QDateTime, loadedAt);
        QFETCH(QString, expected);
        // The current time is passed in, fixed at 09:05:03 on the first of March, so the result
        // does not depend on when the test runs.
        QCOMPARE(brevenor::format::updatedAt(loadedAt, QDateTime(QDate(2024, 3, 1), QTime(9, 5, 3))), expected);
    }

    // History's profit column: zero counts as a gain, a loss that rounds to zero keeps its sign.
    void signedProfit_data()
    {
        QTest::addColumn<double>("profit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("gain") << 12.5 << "+12.50";
        QTest::newRow("loss") << -3.2 << "-3.20";
        QTest::newRow("zero") << 0.0 << "+0.00";
        QTest::newRow("negative zero") << -0.0 << "+0.00";
        // The sign is settled on the value before rounding: -0.004 is below zero, so it gets no
        // plus although its digits are all zero.
        QTest::newRow("loss rounding to zero") << -0.004 << "-0.00";
    }
    void signedProfit()
    {
        QFETCH(double, profit);
        QFETCH(QString, expected);
        QCOMPARE(brevenor::QmlFormat::signedProfit(profit), expected);
    }

    // What a screen reader says for a shown text: commas where the screen separates with a dot.
    void spokenTextHasNoMiddleDot_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("said");
        // The space before the dot goes with it, or the comma would stand apart from the word. The
        // unspaced row shows that no space is added after the comma either.
        QTest::newRow("title") << QStringLiteral("XAUUSD \u00B7 Gold") << QStringLiteral("XAUUSD, Gold");
        QTest::newRow("joined failures") << QStringLiteral("candles: HTTP 500 \u00B7 positions: timed out")
                                         << QStringLiteral("candles: HTTP 500, positions: timed out");
        QTest::newRow("unspaced") << QStringLiteral("a\u00B7b") << QStringLiteral("a,b");
        QTest::newRow("nothing to change") << QStringLiteral("Settings saved") << QStringLiteral("Settings saved");
    }
    void spokenTextHasNoMiddleDot()
    {
        QFETCH(QString, shown);
        QFETCH(QString, said);
        QCOMPARE(brevenor::QmlFormat::spoken(shown), said);
    }

    // ordered_json and json share one exception class, so naming the plain type catches what the
    // ordered parser throws. std::ignore takes the result, which the library marks as not to be
    // dropped.
    void hugeNumbersAreRefusedByTheReader()
    {
        // 1e400 does not fit a double; the JSON reader refuses it rather than giving infinity.
        QVERIFY_THROWS_EXCEPTION(nlohmann::json::exception, std::ignore = Json::parse("1e400"));
    }
};

BREVENOR_TEST_MAIN(FormatTest)
#include "test_format.moc"
