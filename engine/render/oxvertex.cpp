// The vertex and face value records.
#include "oxvertex.h"

// Vertices start at the origin as opaque white with an upward y normal, and keep colour channels
// as unchecked floats that are brought into 0..255 only when getColour reads them.
oxCVertex::oxCVertex()
    : coords(0.0f, 0.0f, 0.0f), red(255.0f), green(255.0f), blue(255.0f), alpha(255.0f),
      tcoords(0.0f, 0.0f), normal(0.0f, 1.0f, 0.0f) {}

oxCVertex::~oxCVertex() = default;

void oxCVertex::setNormal(const oxCVector3d& n) {
    normal = n;
    normal.normalize();
}

namespace {
// Truncation toward zero of a float that may lie far outside int's range (or be NaN).
int channelOf(float v) {
    // Written as a negated test so that NaN, for which every ordering comparison is false, also
    // gives 0.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    // Only values between 0 and 255 get here, so the conversion cannot overflow: 254.9 gives 254.
    return int(v);
}
} // namespace

oxCColour oxCVertex::getColour() const {
    return oxCColour(channelOf(red), channelOf(green), channelOf(blue), channelOf(alpha));
}

void oxCVertex::setColour(const oxCColour& colour, bool withAlpha) {
    red = float(colour.getRed());
    green = float(colour.getGreen());
    blue = float(colour.getBlue());
    if (withAlpha)
        alpha = float(colour.getAlpha());
}

void oxCVertex::setXYZRGBAUV(float x, float y, float z, float r, float g, float b, float a, float u,
                             float v) {
    coords = oxCVector3d(x, y, z);
    red = r;
    green = g;
    blue = b;
    alpha = a;
    tcoords = oxCVector2d(u, v);
}

// Exact comparison without tolerance; a NaN channel makes a vertex unequal even to itself.
bool oxCVertex::operator==(const oxCVertex& other) const {
    return coords == other.coords && red == other.red && green == other.green &&
           blue == other.blue && alpha == other.alpha && tcoords == other.tcoords;
}

oxCFace::~oxCFace() = default;

void oxCFace::flip() {
    // Indices 4, 7, 9 become 7, 4, 9; a second flip restores them.
    const uint16_t first = index[0];
    index[0] = index[1];
    index[1] = first;
}
