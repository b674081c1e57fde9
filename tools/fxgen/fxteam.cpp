// The team textures: a ring with `number` rays, light grey so that the team colour shows, on a
// transparent ground.
#include "fxteam.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

TgPicture fxTeamEmblem(int side, int number) {
    TgPicture p(side, side);
    if (number <= 0)
        return p;
    const double centre = (side - 1) / 2.0;
    const double outer = side * 0.45, inner = side * 0.30, ray = side * 0.06;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double dx = x - centre, dy = y - centre;
            const double r = std::sqrt(dx * dx + dy * dy);
            bool on = r >= inner && r <= outer;
            // Rays from the centre to the ring, evenly spread, the first pointing up.
            for (int k = 0; k < number && !on; ++k) {
                const double a = 2.0 * kPi * k / number;
                const double ux = std::sin(a), uy = -std::cos(a);
                const double along = dx * ux + dy * uy;
                const double across = std::fabs(dx * uy - dy * ux);
                on = along >= 0.0 && along <= inner && across <= ray;
            }
            if (on)
                p.set(x, y, 230, 230, 230, 255);
        }
    }
    return p;
}

std::vector<FxTexture> fxTeamTextures() {
    static const char* const names[] = {"blank_.tga", "mc_.tga",    "tg_.tga",
                                        "teamc_.tga", "teamd_.tga", "teame_.tga",
                                        "teamf_.tga", "teamg_.tga", "teamh_.tga"};
    std::vector<FxTexture> all;
    for (int n = 0; n < 9; ++n)
        all.push_back({names[n], fxTeamEmblem(64, n)});
    return all;
}
