// The particle family's textures: a smoke puff in 4 x 4 tiles that billows out and thins over
// its frames, a spark, a water splash ring, the soft alpha-only shadows that fragments and robots
// cast on the terrain, and the camera's look-at marker. Every pixel comes from the formulas below,
// so each build makes the same files.
#include "fxparticles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// A fixed hash of a pixel's place: grain without a generator.
float grain(int x, int y, int salt) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(salt) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

int byte(float v) {
    return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// 1 at the centre of a cell of the side, falling smoothly to 0 at radius (a fraction of the
// half side).
float softDisc(float dx, float dy, float halfSide, float radius) {
    const float d = std::sqrt(dx * dx + dy * dy) / (halfSide * radius);
    if (d >= 1.0f)
        return 0.0f;
    const float t = 1.0f - d;
    return t * t * (3.0f - 2.0f * t);
}

// Frame f of 16 in tile (f % 4, f / 4): the puff grows from a third to the whole tile and its
// opacity falls to a tenth.
TgPicture smokeStrip(int tile) {
    TgPicture p(tile * 4, tile * 4);
    const float half = float(tile) / 2.0f;
    for (int f = 0; f < 16; ++f) {
        const float age = float(f) / 15.0f;
        const float radius = 0.35f + 0.6f * age;
        const float opacity = 0.9f - 0.8f * age;
        const int ox = (f % 4) * tile;
        const int oy = (f / 4) * tile;
        for (int y = 0; y < tile; ++y)
            for (int x = 0; x < tile; ++x) {
                const float dx = float(x) + 0.5f - half;
                const float dy = float(y) + 0.5f - half;
                // The grain is in the shade only: each frame is thinner than the one before.
                const float a = softDisc(dx, dy, half, radius) * opacity;
                const float grey = 0.55f + 0.2f * grain(x / 2, y / 2, 100 + f) - 0.15f * age;
                p.set(ox + x, oy + y, byte(grey), byte(grey), byte(grey * 1.02f), byte(a));
            }
    }
    return p;
}

// A white-hot core in a yellow glow.
TgPicture spark(int side) {
    TgPicture p(side, side);
    const float half = float(side) / 2.0f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float dx = float(x) + 0.5f - half;
            const float dy = float(y) + 0.5f - half;
            const float core = softDisc(dx, dy, half, 0.3f);
            const float glow = softDisc(dx, dy, half, 1.0f);
            p.set(x, y, 255, byte(0.75f + 0.25f * core), byte(0.3f + 0.7f * core),
                  byte(std::max(core, 0.8f * glow)));
        }
    return p;
}

// A ring of spray around a faint centre, blue-white.
TgPicture splash(int side) {
    TgPicture p(side, side);
    const float half = float(side) / 2.0f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float dx = float(x) + 0.5f - half;
            const float dy = float(y) + 0.5f - half;
            const float r = std::sqrt(dx * dx + dy * dy) / half;
            const float ring = std::max(0.0f, 1.0f - std::fabs(r - 0.7f) / 0.2f);
            const float droplets = grain(x / 2, y / 2, 7) > 0.55f ? 1.0f : 0.6f;
            const float centre = 0.25f * softDisc(dx, dy, half, 0.5f);
            const float a = std::max(ring * droplets, centre);
            p.set(x, y, byte(0.85f + 0.15f * ring), byte(0.92f + 0.08f * ring), 255, byte(a));
        }
    return p;
}

// Alpha only: the engine takes the picture as coverage, so every channel carries it.
TgPicture fragmentShadow(int side) {
    TgPicture p(side, side);
    const float half = float(side) / 2.0f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float a =
                0.8f * softDisc(float(x) + 0.5f - half, float(y) + 0.5f - half, half, 0.95f);
            p.set(x, y, byte(a), byte(a), byte(a), byte(a));
        }
    return p;
}

// The shadow under a robot: an oval a little longer than wide, darkest in the middle; alpha only
// (the engine reads a "_a.tga" as alpha).
TgPicture robotShadow(int side) {
    TgPicture p(side, side);
    const float half = float(side) / 2.0f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float dx = (float(x) + 0.5f - half) * 1.25f, dy = float(y) + 0.5f - half;
            const float a = 0.7f * softDisc(dx, dy, half, 0.9f);
            p.set(x, y, byte(a), byte(a), byte(a), byte(a));
        }
    return p;
}

// The camera's look-at marker: a light frame on a darker face, so that every side of its box
// shows its edges.
TgPicture lookAtMarker(int side) {
    TgPicture p(side, side);
    const int border = std::max(1, side / 8);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool edge = x < border || y < border || x >= side - border || y >= side - border;
            p.set(x, y, edge ? 250 : 90, edge ? 220 : 110, edge ? 60 : 150, 255);
        }
    return p;
}

} // namespace

std::vector<FxTexture> fxParticleTextures() {
    return {
        {"smoke.tga", smokeStrip(32)},      {"spark.tga", spark(32)},
        {"splash.tga", splash(64)},         {"fragshadow_a.tga", fragmentShadow(32)},
        {"robshad_a.tga", robotShadow(64)}, {"jism.tga", lookAtMarker(32)},
    };
}
