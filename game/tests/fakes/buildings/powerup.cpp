// Fake of the pickups (buildings/powerup.h): no shades tint; pickups are journaled and deleted at
// the next reset. It goes when "Buildings III: pickups, the spawner, effect housekeeping and
// selection visuals, weather centre, command centre, the object factory (`player3D`)" lands.
#include "buildings/powerup.h"

#include "tests/fakes/buildings/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"
#include "world/gameobject.h"
#include "world/objpos.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

int64_t shadesUntil = 0;

powerup::powerup(const objpos& position, int32_t type, player* owner) {
    char text[96];
    std::snprintf(text, sizeof text, "powerup %d %g %g%s", int(type), double(position.x),
                  double(position.z), owner ? "" : " without owner");
    jxtest::note(text);
    fakes::buildings::keep([](void* p) { delete static_cast<powerup*>(p); }, this);
}

powerup::~powerup() = default;

namespace {
jxtest::Reset registered("fakes::buildings::powerup", [] { shadesUntil = 0; });
} // namespace

void powerup::serialize(poCArchive&, bool) {
    jxtest::note("powerup::serialize");
}

void powerup::collect(game_object*, game_object*, int how) {
    jxtest::note("powerup::collect " + std::to_string(how));
}

bool powerup::isAvailable(game_object* pickup) {
    jxtest::note("powerup::isAvailable " + std::to_string(pickup ? pickup->objType : -1));
    return fakes::buildings::state().unavailablePickups.count(pickup) == 0;
}

void powerup::consume(game_object*) {
    jxtest::note("powerup::consume");
}

void powerup::placeOnGround() {
    jxtest::note("powerup::placeOnGround");
}
