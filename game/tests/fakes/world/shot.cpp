// Fake of the shots (world/shot.h) until they land: the collision callback does nothing; a blast,
// a shot fired or a mine laid goes to the journal and no shot is made.
#include "world/shot.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"
#include "world/objpos.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

void shotCollisionHandler(oxNodeCollisionMessage, oxCNode*, oxCNode*) {}

void applySplashDamage(shot* source, game_object* spared, const objpos& centre, float r,
                       float upper, float lower, float d) {
    char text[160];
    std::snprintf(text, sizeof text, "applySplashDamage %s %s %g %g %g %g %g %g %g",
                  source ? "shot" : "none", spared ? "spared" : "none", double(centre.x),
                  double(centre.y), double(centre.z), double(r), double(upper), double(lower),
                  double(d));
    jxtest::note(text);
}

bool predictLeadAim(commandObj*, const objpos&, commandObj*, objpos& aim, int32_t shotType,
                    int weapon, float* heading, float) {
    char text[120];
    std::snprintf(text, sizeof text, "predictLeadAim %g %g %g %d %d", double(aim.x), double(aim.y),
                  double(aim.z), int(shotType), weapon);
    jxtest::note(text);
    const auto& s = fakes::world::state();
    if (heading && s.leadAimWritesHeading)
        *heading = s.leadAimHeading;
    return s.leadAimFound;
}

genericBullet* createShot(commandObj*, int weapon) {
    jxtest::note("createShot " + std::to_string(weapon));
    return nullptr;
}

shot* fireShot(commandObj*, const objpos& firingPoint, const objpos& target, oxCNode*, int weapon) {
    char text[160];
    std::snprintf(text, sizeof text, "fireShot %g %g %g %g %g %g %d", double(firingPoint.x),
                  double(firingPoint.y), double(firingPoint.z), double(target.x), double(target.y),
                  double(target.z), weapon);
    jxtest::note(text);
    return nullptr;
}

shot* layMine(const objpos& position) {
    char text[64];
    std::snprintf(text, sizeof text, "layMine %g %g", double(position.x), double(position.z));
    jxtest::note(text);
    return nullptr;
}

uint32_t getWeaponTerrainMask(int32_t, int) {
    return 0;
}
