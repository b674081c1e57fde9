// oxCImageFilter: the in-place 3x3 convolution over a driver image's pixel read and write.
#include "oximagefilter.h"

#include "oximage.h"

namespace {

// f x 256 as an integer; values beyond any useful weight (and NaN) are held in range.
int fixed256(float f) {
    const float v = f * 256.0f;
    // NaN is the one value unequal to itself. It has to leave here, because both range tests below
    // are false for it and converting it to int is undefined.
    if (!(v == v))
        return 0;
    // The conversion drops the fraction, so a divisor of 0.003 gives 0.768, becomes 0 and makes
    // apply do nothing.
    return v > 16777216.0f ? 16777216 : (v < -16777216.0f ? -16777216 : int(v));
}

} // namespace

void oxCImageFilter::apply(const oxCMatrix3d& weights, float divisor) {
    const int div = fixed256(divisor);
    if (!image || div == 0)
        return;
    int w[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            w[r][c] = fixed256(weights.getElement(r, c));
    const int width = image->getWidth();
    const int height = image->getHeight();
    auto clampTo = [](int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); };
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            // 64-bit sums are needed: one weight at the 16777216 limit times a channel of 255
            // already exceeds an int.
            long long red = 0, green = 0, blue = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const oxCColour c =
                        image->getPixel(clampTo(x + dx, width), clampTo(y + dy, height));
                    const int k = w[dy + 1][dx + 1];
                    red += (long long)k * c.getRed();
                    green += (long long)k * c.getGreen();
                    blue += (long long)k * c.getBlue();
                }
            auto channel = [div](long long sum) {
                // Weights and divisor both carry the factor 256, so it cancels: nine weights of 1,
                // divisor 9 and neighbours of 90 give 207360 / 2304 = 90.
                const long long v = sum / div;
                return int(v < 0 ? 0 : (v > 255 ? 255 : v));
            };
            image->setPixel(x, y, oxCColour(channel(red), channel(green), channel(blue), 255));
        }
}
