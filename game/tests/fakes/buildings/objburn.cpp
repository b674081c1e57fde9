// Fake of the fire on objects (buildings/objburn.h): a fire burns until it is put out; the calls
// (and area fires) go to the journal. It goes when "Buildings II: effect models and range rings,
// trails and engine callbacks, attached effects, fire, radiation, wildlife, the teleporter,
// garrisons and radar" lands.
#include "buildings/objburn.h"

#include "tests/support/journal.h"
#include "world/objpos.h"

#include <cstdio>
#include <set>
#include <string>

#include "oxlockstep.h"

namespace {
std::set<const objburn*> burning;
} // namespace

objburn::objburn(game_object*) {
    burning.insert(this);
    jxtest::note("objburn::objburn");
}

objburn::~objburn() {
    burning.erase(this);
}

void objburn::serialize(poCArchive&, bool) {}

void objburn::addHeat(int32_t heat) {
    jxtest::note("objburn::addHeat " + std::to_string(heat));
}

void objburn::addHeat(float heat) {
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

void objburn::putOut() {
    burning.erase(this);
    jxtest::note("objburn::putOut");
}
