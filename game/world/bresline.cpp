// bresline: starting a segment (with the carried overshoot), the position by elapsed game time,
// the heading byte and the archive form.
#include "world/bresline.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<bresline> breslineFactory("bresline");

float lengthOf(float x, float y, float z) {
    return std::sqrt(x * x + y * y + z * z);
}

} // namespace

void bresline::start(const objpos& from, const objpos& to, float speed, bool normalise) {
    if ((from.x == to.x && from.y == to.y && from.z == to.z) || speed == 0.0f) {
        moving = 0;
        return;
    }
    float o[3] = {from.x, from.y, from.z};
    float d[3] = {to.x - o[0], to.y - o[1], to.z - o[2]};
    float length = lengthOf(d[0], d[1], d[2]);
    // Points so close that the length underflows count as equal.
    if (length == 0.0f) {
        moving = 0;
        return;
    }
    if (normalise && overshoot != 0.0f) {
        // What the last segment overshot is longer than this one: the point stays at its end
        // and the rest is carried on, so that nothing divides by a zero length.
        if (overshoot >= length) {
            overshoot -= length;
            origin[0] = to.x;
            origin[1] = to.y;
            origin[2] = to.z;
            for (float& v : velocity)
                v = 0.0f;
            rate = 0.0f;
            delta = objpos();
            current = to;
            end = to;
            moving = 0;
            return;
        }
        for (int i = 0; i < 3; ++i)
            o[i] += overshoot * d[i] / length;
        for (int i = 0; i < 3; ++i)
            d[i] = (i == 0 ? to.x : i == 1 ? to.y : to.z) - o[i];
        length = lengthOf(d[0], d[1], d[2]);
    }
    overshoot = 0.0f;
    rate = speed * (40.0f / length) * 0.015625f * 0.001f;
    for (int i = 0; i < 3; ++i) {
        origin[i] = o[i];
        velocity[i] = d[i] * rate;
    }
    delta = objpos(d[0], d[1], d[2]);
    started = true;
    stopwatch.clear();
    stopwatch.start(0);
    current = from;
    end = to;
    moving = 1;
}

objpos& bresline::advanceByTime(objpos& out) {
    if (!started) {
        out = current;
        return out;
    }
    const float t = float(stopwatch.getElapsedUncapped());
    const float f = t * rate;
    progress = f;
    if (f > 1.0f) {
        // The distance past the end, in world units: the next segment starts that far along.
        const float past = f - 1.0f;
        overshoot = past * lengthOf(delta.x, delta.y, delta.z);
        out = end;
        current = end;
        moving = 0;
        return out;
    }
    out = objpos(origin[0] + t * velocity[0], origin[1] + t * velocity[1],
                 origin[2] + t * velocity[2]);
    current = out;
    return out;
}

int bresline::getDirectionByte() {
    constexpr float kDegrees = 57.29577951f;
    const float a = std::atan2(velocity[2], velocity[0]) * kDegrees;
    return int((a + 90.0f) * 0.7111111f);
}

void bresline::serialize(poCArchive& archive, bool loading) {
    archive.serialize(current, loading);
    archive.serialize(end, loading);
    archive.serialize(moving, loading);
    archive.serialize(delta, loading);
    archive.serialize(origin, sizeof(float), 3, loading);
    archive.serialize(velocity, sizeof(float), 3, loading);
    archive.serialize(overshoot, loading);
    archive.serialize(rate, loading);
    archive.serialize(progress, loading);
    archive.serialize(started, loading);
    archive.serialize(stopwatch, loading);
    if (loading && !archive.isFailed() && moving != 0 && moving != 1)
        archive.fail("bresline: moving flag %d is neither 0 nor 1", int(moving));
}
