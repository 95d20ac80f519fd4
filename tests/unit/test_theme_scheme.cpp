// SPDX-License-Identifier: MIT
#include "support/test_main.h"

#include "theme/app_theme.h"
#include "theme/hct.h"
#include "theme/scheme.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

using namespace brevenor;

// Checks colour scheme derivation in two ways. The first is against a JSON fixture: one test ties
// its seeds and dark flags to what buildAppTheme returns, and another feeds the same seeds to
// tonalSpotScheme and compares the roles listed in kRoles. The second needs no fixture: it asks
// Hct::from for colours beyond, inside and at the ends of the gamut and checks the hue, chroma,
// tone or ARGB that comes back. The helpers at the top read the fixture and end the whole run with
// qFatal on an unreadable file, a bad colour or an unknown mode.
Q_DECLARE_METATYPE(brevenor::AppThemeMode)

namespace {

struct NamedRole
{
    // Doubles as the key looked up in the fixture's "roles" object, so its spelling has to match
    // the JSON; a key that is not found there ends the run.
    const char *name;
    // A pointer to member lets the table name a field before a scheme exists;
    // derivedRolesMatchReference applies it with .* to the scheme it has just built.
    QRgb ColorScheme::*member;
};

// Every role of the scheme, by the reference library's name for it.
constexpr NamedRole kRoles[] = {
    {"primary", &ColorScheme::primary},
    {"onPrimary", &ColorScheme::onPrimary},
    {"primaryContainer", &ColorScheme::primaryContainer},
    {"onPrimaryContainer", &ColorScheme::onPrimaryContainer},
    {"primaryFixed", &ColorScheme::primaryFixed},
    {"primaryFixedDim", &ColorScheme::primaryFixedDim},
    {"onPrimaryFixed", &ColorScheme::onPrimaryFixed},
    {"onPrimaryFixedVariant", &ColorScheme::onPrimaryFixedVariant},
    {"inversePrimary", &ColorScheme::inversePrimary},
    {"surfaceTint", &ColorScheme::surfaceTint},
    {"secondary", &ColorScheme::secondary},
    {"onSecondary", &ColorScheme::onSecondary},
    {"secondaryContainer", &ColorScheme::secondaryContainer},
    {"onSecondaryContainer", &ColorScheme::onSecondaryContainer},
    {"secondaryFixed", &ColorScheme::secondaryFixed},
    {"secondaryFixedDim", &ColorScheme::secondaryFixedDim},
    {"onSecondaryFixed", &ColorScheme::onSecondaryFixed},
    {"onSecondaryFixedVariant", &ColorScheme::onSecondaryFixedVariant},
    {"tertiary", &ColorScheme::tertiary},
    {"onTertiary", &ColorScheme::onTertiary},
    {"tertiaryContainer", &ColorScheme::tertiaryContainer},
    {"onTertiaryContainer", &ColorScheme::onTertiaryContainer},
    {"tertiaryFixed", &ColorScheme::tertiaryFixed},
    {"tertiaryFixedDim", &ColorScheme::tertiaryFixedDim},
    {"onTertiaryFixed", &ColorScheme::onTertiaryFixed},
    {"onTertiaryFixedVariant", &ColorScheme::onTertiaryFixedVariant},
    {"error", &ColorScheme::error},
    {"onError", &ColorScheme::onError},
    {"errorContainer", &ColorScheme::errorContainer},
    {"onErrorContainer", &ColorScheme::onErrorContainer},
    {"background", &ColorScheme::background},
    {"onBackground", &ColorScheme::onBackground},
    {"surface", &ColorScheme::surface},
    {"onSurface", &ColorScheme::onSurface},
    {"surfaceVariant", &ColorScheme::surfaceVariant},
    {"onSurfaceVariant", &ColorScheme::onSurfaceVariant},
    {"surfaceDim", &ColorScheme::surfaceDim},
    {"surfaceBright", &ColorScheme::surfaceBright},
    {"surfaceContainerLowest", &ColorScheme::surfaceContainerLowest},
    {"surfaceContainerLow", &ColorScheme::surfaceContainerLow},
    {"surfaceContainer", &ColorScheme::surfaceContainer},
    {"surfaceContainerHigh", &ColorScheme::surfaceContainerHigh},
    {"surfaceContainerHighest", &ColorScheme::surfaceContainerHighest},
    {"inverseSurface", &ColorScheme::inverseSurface},
    {"inverseOnSurface", &ColorScheme::inverseOnSurface},
    {"outline", &ColorScheme::outline},
    {"outlineVariant", &ColorScheme::outlineVariant},
    {"shadow", &ColorScheme::shadow},
    {"scrim", &ColorScheme::scrim},
};

// Malformed JSON or a missing "modes" key gives an empty array rather than an error, since Qt's
// JSON accessors fall back to empty values. derivedRolesMatchReference_data counts the modes for
// that reason.
QJsonArray fixtureModes()
{
    // The directory macro has to expand to a string literal, because it is joined to the path at
    // compile time.
    QFile file(QStringLiteral(BREVENOR_FIXTURES_DIR "/theme/scheme_roles.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open %s", qPrintable(file.fileName()));
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("modes")).toArray();
}

// Reads a JSON string of hex digits, with or without a 0x prefix, as a 32-bit ARGB value. A JSON
// number is refused too: toString() gives an empty string for it, which does not parse.
QRgb argbFromHex(const QJsonValue &value)
{
    bool ok = false;
    const QRgb argb = value.toString().toUInt(&ok, 16);
    if (!ok)
        qFatal("not a colour: %s", qPrintable(value.toString()));
    return argb;
}

AppThemeMode modeNamed(const QString &name)
{
    const auto mode = appThemeModeFromName(name);
    if (!mode)
        qFatal("no theme mode %s", qPrintable(name));
    return *mode;
}

// Colours are compared as text so that a failure prints readable channels instead of a decimal
// number. The value is padded to eight digits, and toUpper() also raises the prefix: 0x000a0b0c
// becomes "0X000A0B0C". Both sides of a comparison have to go through here to match.
QString hex(QRgb argb)
{
    return QStringLiteral("0x%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}

// Hue is an angle, so the shorter way round the circle counts: for 359 and 1 the plain difference
// is 358, and the result is min(358, 2) = 2. Both arguments have to lie within one turn, or 360 -
// d could go negative.
double hueDistance(double a, double b)
{
    const double d = std::abs(a - b);
    return std::min(d, 360.0 - d);
}

} // namespace

// Qt Test runs the private slots as tests and calls the slot with the _data suffix first to fill
// the rows of its namesake, so the two names have to stay paired.
class TestThemeScheme : public QObject
{
    Q_OBJECT

private slots:
    void fixtureSeedsAreOurBrandColours_data();
    void fixtureSeedsAreOurBrandColours();
    void derivedRolesMatchReference_data();
    void derivedRolesMatchReference();
    void outOfGamutRequestsLandOnTheGamutSurface_data();
    void outOfGamutRequestsLandOnTheGamutSurface();
    void reachableRequestsKeepTheirChroma();
    void extremeTonesAreBlackAndWhite();
};

void TestThemeScheme::fixtureSeedsAreOurBrandColours_data()
{
    QTest::addColumn<AppThemeMode>("mode");
    QTest::addColumn<QRgb>("seed");
    QTest::addColumn<bool>("isDark");
    for (const QJsonValue &entry : fixtureModes()) {
        const QJsonObject mode = entry.toObject();
        const QString name = mode.value(QLatin1String("mode")).toString();
        QTest::newRow(qPrintable(name)) << modeNamed(name) << argbFromHex(mode.value(QLatin1String("seed")))
                                        << mode.value(QLatin1String("isDark")).toBool();
    }
}

// The fixture is only a check on our derivation if it was made from the colours we ship.
void TestThemeScheme::fixtureSeedsAreOurBrandColours()
{
    QFETCH(AppThemeMode, mode);
    QFETCH(QRgb, seed);
    QFETCH(bool, isDark);
    const AppTheme theme = buildAppTheme(mode);
    QCOMPARE(hex(theme.brand), hex(seed));
    QCOMPARE(theme.isDark, isDark);
    // The flag is held both by the theme and by its scheme, so both copies are checked against the
    // fixture.
    QCOMPARE(theme.scheme.isDark, isDark);
}

// Makes one row per mode and role, named like "mode/primary", so a failure points at a single
// colour. The row carries the index into kRoles, which the test uses to find the member again.
void TestThemeScheme::derivedRolesMatchReference_data()
{
    QTest::addColumn<QRgb>("seed");
    QTest::addColumn<bool>("isDark");
    QTest::addColumn<int>("role");
    QTest::addColumn<QRgb>("expected");

    int modes = 0;
    for (const QJsonValue &entry : fixtureModes()) {
        const QJsonObject mode = entry.toObject();
        const QString name = mode.value(QLatin1String("mode")).toString();
        const QJsonObject roles = mode.value(QLatin1String("roles")).toObject();
        for (int role = 0; role < int(std::size(kRoles)); ++role) {
            const QJsonValue expected = roles.value(QLatin1String(kRoles[role].name));
            if (expected.isUndefined())
                qFatal("the fixture lacks %s for %s", kRoles[role].name, qPrintable(name));
            QTest::addRow("%s/%s", qPrintable(name), kRoles[role].name)
                << argbFromHex(mode.value(QLatin1String("seed"))) << mode.value(QLatin1String("isDark")).toBool()
                << role << argbFromHex(expected);
        }
        ++modes;
    }
    // Without this count, a fixture that lost a theme would just produce fewer rows and the rest
    // would still pass.
    if (modes != 3)
        qFatal("the fixture has %d modes, not the three themes", modes);
}

void TestThemeScheme::derivedRolesMatchReference()
{
    QFETCH(QRgb, seed);
    QFETCH(bool, isDark);
    QFETCH(int, role);
    QFETCH(QRgb, expected);
    // Built from the fixture's own seed, not from a theme; fixtureSeedsAreOurBrandColours is what
    // links that seed to the brand colour in use.
    const ColorScheme scheme = tonalSpotScheme(seed, isDark);
    QCOMPARE(hex(scheme.*kRoles[role].member), hex(expected));
}

void TestThemeScheme::outOfGamutRequestsLandOnTheGamutSurface_data()
{
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("tone");
    // Tones 10, 30, 50, 70 and 90 with hues 0 to 315 in steps of 45 give 40 rows. Hue 360 is left
    // out because it is the same angle as 0.
    for (double tone = 10; tone <= 90; tone += 20) {
        for (double hue = 0; hue < 360; hue += 45)
            QTest::addRow("hue %g tone %g", hue, tone) << hue << tone;
    }
}

// No sRGB colour has chroma 150, so the answer is the most chromatic one at that hue and
// tone: it keeps both (within 8-bit rounding) and has a channel at an end of its range.
void TestThemeScheme::outOfGamutRequestsLandOnTheGamutSurface()
{
    QFETCH(double, hue);
    QFETCH(double, tone);
    const Hct solved = Hct::from(hue, 150.0, tone);
    const QRgb argb = solved.toArgb();
    QVERIFY2(std::abs(solved.tone() - tone) < 0.5, qPrintable(QString::number(solved.tone())));
    QVERIFY2(hueDistance(solved.hue(), hue) < 3.0, qPrintable(QString::number(solved.hue())));
    // Rules out a near-grey answer, which could have the right tone while having given up the
    // colour.
    QVERIFY2(solved.chroma() > 10.0, qPrintable(QString::number(solved.chroma())));
    const int channels[] = {qRed(argb), qGreen(argb), qBlue(argb)};
    // One step of slack at either end allows for rounding to 8 bits: channels 254, 120, 30 pass
    // because of the 254, while 200, 120, 30 lie inside the gamut and fail.
    QVERIFY2(std::ranges::any_of(channels, [](int c) { return c <= 1 || c >= 254; }), qPrintable(hex(argb)));
}

// The counterpart of the out-of-gamut test: chroma 16 is modest enough to exist at these 60
// combinations of hue and tone, so the solver has to return it instead of reducing it. The
// combinations run in one plain loop, so the first failure ends the test and its message has to
// name the hue and tone.
void TestThemeScheme::reachableRequestsKeepTheirChroma()
{
    for (double tone = 30; tone <= 70; tone += 10) {
        for (double hue = 0; hue < 360; hue += 30) {
            const Hct solved = Hct::from(hue, 16.0, tone);
            const QString where = QStringLiteral("hue %1 tone %2").arg(hue).arg(tone);
            QVERIFY2(std::abs(solved.chroma() - 16.0) < 1.0, qPrintable(where));
            QVERIFY2(std::abs(solved.tone() - tone) < 0.5, qPrintable(where));
            QVERIFY2(hueDistance(solved.hue(), hue) < 3.0, qPrintable(where));
        }
    }
}

// At tones 0 and 100 the requested hue and chroma have no effect: 120 and 40 still give opaque
// black and white. The last two checks go the other way, from ARGB to tone. QCOMPARE on doubles is
// relative, so the expected 0.0 has to be met exactly.
void TestThemeScheme::extremeTonesAreBlackAndWhite()
{
    QCOMPARE(hex(Hct::from(120.0, 40.0, 0.0).toArgb()), hex(0xFF000000));
    QCOMPARE(hex(Hct::from(120.0, 40.0, 100.0).toArgb()), hex(0xFFFFFFFF));
    QCOMPARE(Hct::fromArgb(0xFFFFFFFF).tone(), 100.0);
    QCOMPARE(Hct::fromArgb(0xFF000000).tone(), 0.0);
}

BREVENOR_TEST_MAIN(TestThemeScheme)
#include "test_theme_scheme.moc"
