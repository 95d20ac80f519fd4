// SPDX-License-Identifier: MIT
#include "theme/hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace brevenor {

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

constexpr Vec3 multiply(const Mat3 &m, const Vec3 &v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

constexpr Mat3 inverse(const Mat3 &m)
{
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    return {
        {{c00 / det, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det, (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det},
         {c01 / det, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det, (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det},
         {c02 / det, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det, (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det}}};
}

// Linear sRGB to CIE XYZ for the sRGB primaries, scaled so that white lands exactly on the D65
// white point below and the luminance row is the Rec. 709 one.
constexpr Mat3 kSrgbToXyz{
    {{0.41233895, 0.35762064, 0.18051042}, {0.2126, 0.7152, 0.0722}, {0.01932141, 0.11916382, 0.95034478}}};
constexpr Mat3 kXyzToSrgb = inverse(kSrgbToXyz);
constexpr Vec3 kWhitePointD65{95.047, 100.0, 108.883};

// CAM16's cone-response matrix (Li et al., 2017).
constexpr Mat3 kXyzToCam16Rgb{
    {{0.401288, 0.650173, -0.051461}, {-0.250268, 1.204414, 0.045854}, {-0.002079, 0.048952, 0.953127}}};
constexpr Mat3 kCam16RgbToXyz = inverse(kXyzToCam16Rgb);

// CIE L* constants: 216/24389 is where the cube-root branch starts, 24389/27 the linear slope.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double linearized(int component)
{
    const double normalized = component / 255.0;
    const double linear = normalized <= 0.04045 ? normalized / 12.92 : std::pow((normalized + 0.055) / 1.055, 2.4);
    return linear * 100.0;
}

int delinearized(double linear)
{
    const double normalized = linear / 100.0;
    const double encoded =
        normalized <= 0.0031308 ? normalized * 12.92 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return std::clamp(static_cast<int>(std::round(encoded * 255.0)), 0, 255);
}

QRgb argbFromLinearRgb(const Vec3 &rgb)
{
    return qRgb(delinearized(rgb[0]), delinearized(rgb[1]), delinearized(rgb[2]));
}

// The CAM16 viewing conditions every colour of the theme is judged under: a D65 white, a
// mid-grey (L* 50) background lit at 200 lux, which makes the adapting luminance
// 200 / pi * Y(L* 50) / 100, about 11.7 cd/m2, an average surround, and no discounting of the
// illuminant.
struct ViewingConditions
{
    double n = 0;
    double aw = 0;
    double nbb = 0;
    double ncb = 0;
    double c = 0;
    double nc = 0;
    Vec3 rgbD{};
    double fl = 0;
    double flRoot = 0;
    double z = 0;

    static const ViewingConditions &standard()
    {
        static const ViewingConditions conditions = make();
        return conditions;
    }

private:
    static ViewingConditions make()
    {
        const double adaptingLuminance = (200.0 / std::numbers::pi) * yFromLstar(50.0) / 100.0;
        const double backgroundY = yFromLstar(50.0);
        // Average surround.
        const double f = 1.0;

        ViewingConditions vc;
        vc.c = 0.69;
        vc.nc = f;
        const Vec3 rgbW = multiply(kXyzToCam16Rgb, kWhitePointD65);
        const double d = std::clamp(f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)), 0.0, 1.0);
        for (int i = 0; i < 3; ++i)
            vc.rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;

        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4f = 1.0 - k4;
        vc.fl = k4 * adaptingLuminance + 0.1 * k4f * k4f * std::cbrt(5.0 * adaptingLuminance);
        vc.flRoot = std::pow(vc.fl, 0.25);

        vc.n = backgroundY / kWhitePointD65[1];
        vc.z = 1.48 + std::sqrt(vc.n);
        vc.nbb = 0.725 / std::pow(vc.n, 0.2);
        vc.ncb = vc.nbb;

        Vec3 rgbAW{};
        for (int i = 0; i < 3; ++i) {
            const double adapted = std::pow(vc.fl * vc.rgbD[i] * rgbW[i] / 100.0, 0.42);
            rgbAW[i] = 400.0 * adapted / (adapted + 27.13);
        }
        vc.aw = (2.0 * rgbAW[0] + rgbAW[1] + 0.05 * rgbAW[2]) * vc.nbb;
        return vc;
    }
};

// The post-adaptation responses below leave out CAM16's +0.1 offset on every channel; the
// achromatic response and the colourfulness denominator leave out the matching 0.305, so the
// results are those of the published model.
double adaptedResponse(double component, double fl)
{
    const double af = std::pow(fl * std::abs(component) / 100.0, 0.42);
    return std::copysign(400.0 * af / (af + 27.13), component);
}

double unadaptedResponse(double adapted, double fl)
{
    const double base = std::max(0.0, 27.13 * std::abs(adapted) / (400.0 - std::abs(adapted)));
    return std::copysign(100.0 / fl * std::pow(base, 1.0 / 0.42), adapted);
}

double eccentricity(double hueRadians)
{
    return 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
}

struct Cam16
{
    double j = 0;
    double chroma = 0;
    double hue = 0;
};

Cam16 cam16FromXyz(const Vec3 &xyz)
{
    const ViewingConditions &vc = ViewingConditions::standard();
    const Vec3 rgb = multiply(kXyzToCam16Rgb, xyz);
    Vec3 rgbA{};
    for (int i = 0; i < 3; ++i)
        rgbA[i] = adaptedResponse(vc.rgbD[i] * rgb[i], vc.fl);

    const double a = (11.0 * rgbA[0] - 12.0 * rgbA[1] + rgbA[2]) / 11.0;
    const double b = (rgbA[0] + rgbA[1] - 2.0 * rgbA[2]) / 9.0;
    const double u = (20.0 * rgbA[0] + 20.0 * rgbA[1] + 21.0 * rgbA[2]) / 20.0;
    const double p2 = (40.0 * rgbA[0] + 20.0 * rgbA[1] + rgbA[2]) / 20.0;

    const double degrees = std::atan2(b, a) * 180.0 / std::numbers::pi;
    const double hue = degrees < 0 ? degrees + 360.0 : degrees >= 360.0 ? degrees - 360.0 : degrees;

    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);

    const double p1 = 50000.0 / 13.0 * eccentricity(hue * std::numbers::pi / 180.0) * vc.nc * vc.ncb;
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    return {j, alpha * std::sqrt(j / 100.0), hue};
}

// The inverse model: linear sRGB (0..100, possibly outside the gamut) of a CAM16 colour.
Vec3 linearRgbFromCam16(double j, double chroma, double hueRadians)
{
    const ViewingConditions &vc = ViewingConditions::standard();
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / (vc.c * vc.z));
    const double p1 = eccentricity(hueRadians) * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(hueRadians);
    const double hCos = std::cos(hueRadians);

    // Colourfulness t fixes the ratio of the opponent magnitude to the sum of the responses;
    // solving that for the magnitude gives gamma in closed form.
    const double gamma = (p2 + 0.305) * t / (p1 + t * (671.0 * hCos + 6588.0 * hSin) / 1403.0);
    const double a = gamma * hCos;
    const double b = gamma * hSin;

    const Vec3 rgbA{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                    (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 rgb{};
    for (int i = 0; i < 3; ++i)
        rgb[i] = unadaptedResponse(rgbA[i], vc.fl) / vc.rgbD[i];
    return multiply(kXyzToSrgb, multiply(kCam16RgbToXyz, rgb));
}

double luminance(const Vec3 &linearRgb)
{
    return kSrgbToXyz[1][0] * linearRgb[0] + kSrgbToXyz[1][1] * linearRgb[1] + kSrgbToXyz[1][2] * linearRgb[2];
}

bool inGamut(const Vec3 &linearRgb)
{
    // Slack for the last bits of the luminance solve; the final rounding to 8 bits absorbs it.
    constexpr double slack = 1e-8;
    return std::ranges::all_of(linearRgb, [](double v) { return v >= -slack && v <= 100.0 + slack; });
}

struct Solution
{
    Vec3 linearRgb;
    double j = 0;
};

// The colour with the given CAM16 chroma and hue whose luminance is y. J is the only free
// variable and luminance rises with it, so Newton's method from a nearby J converges in a few
// steps. Empty when it does not, which only happens far outside the gamut.
std::optional<Solution> solveForLuminance(double chroma, double hueRadians, double y, double startJ)
{
    constexpr int maxSteps = 60;
    const double tolerance = 1e-12 * std::max(y, 1.0);
    double j = startJ;
    for (int step = 0; step < maxSteps; ++step) {
        const Vec3 rgb = linearRgbFromCam16(j, chroma, hueRadians);
        const double error = luminance(rgb) - y;
        if (std::abs(error) <= tolerance)
            return Solution{rgb, j};
        const double dj = 1e-7 * std::max(j, 1.0);
        const double slope = (luminance(linearRgbFromCam16(j + dj, chroma, hueRadians)) - luminance(rgb)) / dj;
        if (!(slope > 0.0) || !std::isfinite(slope))
            return std::nullopt;
        const double next = j - error / slope;
        j = next > 0.0 ? next : j / 2.0;
    }
    return std::nullopt;
}

QRgb greyFromLstar(double lstar)
{
    const int component = delinearized(yFromLstar(lstar));
    return qRgb(component, component, component);
}

QRgb solveToArgb(double hue, double chroma, double tone)
{
    if (chroma < 1e-4 || tone < 1e-4 || tone > 99.9999)
        return greyFromLstar(tone);

    const double hueDegrees = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0);
    const double hueRadians = hueDegrees * std::numbers::pi / 180.0;
    const double y = yFromLstar(tone);
    const double greyJ = cam16FromXyz({kWhitePointD65[0] * y / 100.0, y, kWhitePointD65[2] * y / 100.0}).j;

    if (const auto solution = solveForLuminance(chroma, hueRadians, y, greyJ); solution && inGamut(solution->linearRgb))
        return argbFromLinearRgb(solution->linearRgb);

    // Out of reach: the answer is the most chromatic in-gamut colour of this hue and luminance.
    // Near white the in-gamut stretch of the hue line can be short and need not start at
    // chroma 0 (sRGB white is not quite neutral to an observer adapted to D65 only in part), so
    // first step down from the requested chroma in 10 % steps to an in-gamut sample, then halve
    // the interval above it.
    std::optional<Solution> best;
    double low = 0.0;
    double high = chroma;
    for (double candidate = chroma * 0.9; candidate > 1e-3 && !best; candidate *= 0.9) {
        if (const auto solution = solveForLuminance(candidate, hueRadians, y, greyJ);
            solution && inGamut(solution->linearRgb)) {
            best = solution;
            low = candidate;
        } else {
            high = candidate;
        }
    }
    if (!best)
        return greyFromLstar(tone);

    for (int step = 0; step < 40; ++step) {
        const double middle = (low + high) / 2.0;
        if (const auto solution = solveForLuminance(middle, hueRadians, y, best->j);
            solution && inGamut(solution->linearRgb)) {
            low = middle;
            best = solution;
        } else {
            high = middle;
        }
    }
    return argbFromLinearRgb(best->linearRgb);
}

} // namespace

double yFromLstar(double lstar)
{
    const double ft = (lstar + 16.0) / 116.0;
    const double ft3 = ft * ft * ft;
    return 100.0 * (ft3 > kEpsilon ? ft3 : lstar / kKappa);
}

double lstarFromY(double y)
{
    const double normalized = y / 100.0;
    return normalized <= kEpsilon ? normalized * kKappa : 116.0 * std::cbrt(normalized) - 16.0;
}

Hct::Hct(QRgb argb) : m_argb(argb)
{
    const Vec3 linear{linearized(qRed(argb)), linearized(qGreen(argb)), linearized(qBlue(argb))};
    const Vec3 xyz = multiply(kSrgbToXyz, linear);
    const Cam16 cam = cam16FromXyz(xyz);
    m_hue = cam.hue;
    m_chroma = cam.chroma;
    m_tone = lstarFromY(xyz[1]);
}

Hct Hct::fromArgb(QRgb argb)
{
    return Hct(argb);
}

Hct Hct::from(double hue, double chroma, double tone)
{
    return Hct(solveToArgb(hue, chroma, tone));
}

} // namespace brevenor
