// oxCColour's random colour and the two-colour combinations.
#include "oxcolour.h"

#include "oxrandom.h"

#include <cmath>

namespace {

// Makes a random colour and combines pairs of colours, one channel at a time. The combinations use
// integer division, which drops fractions. Results are opaque, with alpha set to 255, and only
// blend reads an input's alpha.
int channelFromDraw(int draw) {
    // A draw of 32767 scales to 256, one past the top channel value, hence the clamp; 16384 gives
    // 128.
    return oxCColour::clamp(int(std::trunc(double(draw) * 256.0 / 32767.0)));
}

} // namespace

oxCColour oxCColour::random() {
    // Separate statements fix the order of the draws, which C++ leaves unspecified among
    // constructor arguments; the second draw becomes red.
    const int first = oxRand();
    const int second = oxRand();
    const int third = oxRand();
    return oxCColour(channelFromDraw(second), channelFromDraw(first), channelFromDraw(third), 255);
}

oxCColour blend(const oxCColour& a, const oxCColour& b) {
    const int al = b.getAlpha();
    // The weight is b's alpha: 100 and 200 at alpha 128 give 38300 / 255 = 150.
    auto mix = [al](int x, int y) { return (y * al + x * (255 - al)) / 255; };
    return oxCColour(mix(a.getRed(), b.getRed()), mix(a.getGreen(), b.getGreen()),
                     mix(a.getBlue(), b.getBlue()), 255);
}

oxCColour average(const oxCColour& a, const oxCColour& b) {
    return oxCColour((a.getRed() + b.getRed()) / 2, (a.getGreen() + b.getGreen()) / 2,
                     (a.getBlue() + b.getBlue()) / 2, 255);
}

oxCColour interpolate(const oxCColour& a, const oxCColour& b, float t) {
    // The factor is bounded before the cast: the channel result clamps anyway, and a huge or
    // undefined t must not overflow the integer.
    double kf = std::trunc(double(t * 255.0f));
    // Negated so that a NaN, which fails every comparison, is caught here too.
    if (!(kf > -1e6))
        kf = -1e6;
    if (kf > 1e6)
        kf = 1e6;
    const int k = int(kf);
    // A t outside 0 to 1 extrapolates: t = 2 gives k = 510, taking 100 and 120 to 140.
    auto mix = [k](int x, int y) { return oxCColour::clamp((k * y + x * (255 - k)) / 255); };
    return oxCColour(mix(a.getRed(), b.getRed()), mix(a.getGreen(), b.getGreen()),
                     mix(a.getBlue(), b.getBlue()), 255);
}

oxCColour tint(const oxCColour& a, const oxCColour& b) {
    return oxCColour(a.getRed() * b.getRed() / 255, a.getGreen() * b.getGreen() / 255,
                     a.getBlue() * b.getBlue() / 255, 255);
}

oxCColour add(const oxCColour& a, const oxCColour& b) {
    return oxCColour(a.getRed() + b.getRed(), a.getGreen() + b.getGreen(),
                     a.getBlue() + b.getBlue(), 255);
}
