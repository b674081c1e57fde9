// Fake of the fire on objects (buildings/objburn.h): a fire burns until it is put out; the calls
// (and area fires) go to the journal. It goes when "Buildings II: effect models and range rings,
// trails and engine callbacks, attached effects, fire, radiation, wildlife, the teleporter,
// garrisons and radar" lands.
#include "buildings/objburn.h"

#include "tests/fakes/buildings/control.h"
#include "tests/support/journal.h"
#include "world/objpos.h"

#include <cstdio>
#include <map>
#include <string>

#include "oxlockstep.h"

namespace {
// Each burning fire's intensity: 1 when it starts; the heat added raises it, cooling lowers it.
std::map<const objburn*, float> burning;
} // namespace

objburn::objburn(game_object*) {
    burning[this] = 1.0f;
    jxtest::note("objburn::objburn");
}

objburn::~objburn() {
    burning.erase(this);
}

void objburn::serialize(poCArchive&, bool) {}

void objburn::addHeat(int32_t heat) {
    if (burning.count(this))
        burning[this] += float(heat);
    jxtest::note("objburn::addHeat " + std::to_string(heat));
}

void objburn::addHeat(float heat) {
    if (burning.count(this))
        burning[this] += heat;
    char text[48];
    std::snprintf(text, sizeof text, "objburn::addHeat %g", double(heat));
    jxtest::note(text);
}

void igniteArea(int32_t igniter, const objpos& position, float radius) {
    char text[96];
    std::snprintf(text, sizeof text, "igniteArea %d %g %g %g", int(igniter), double(position.x),
                  double(position.z), double(radius));
    jxtest::note(text);
}

bool objburn::isBurning() {
    return burning.count(this) != 0;
}

void objburn::tick() {
    jxtest::note("objburn::tick");
}

void objburn::cool() {
    jxtest::note("objburn::cool");
    auto fire = burning.find(this);
    if (fire == burning.end())
        return;
    fire->second *= 0.9f;
    if (fire->second < 0.001f)
        burning.erase(fire);
}

float fakes::buildings::fireIntensity(const objburn* fire) {
    auto found = burning.find(fire);
    return found == burning.end() ? 0.0f : found->second;
}

void objburn::setIgniter(int32_t handle) {
    jxtest::note("objburn::setIgniter " + std::to_string(handle));
}

void objburn::putOut() {
    burning.erase(this);
    jxtest::note("objburn::putOut");
}
