// The C library's side of the float sine and cosine.
#include "oxtrig.h"

namespace oxDetail {

void sinCosByLibrary(float radians, float& s, float& c) {
    const double x = double(radians);
    s = float(std::sin(x));
    c = float(std::cos(x));
}

} // namespace oxDetail
