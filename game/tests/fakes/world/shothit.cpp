// Fake of the hits and blasts (world/shothit.h, and the hit operations of the shot classes in
// world/shot.h) until they land: contacts do nothing; blasts, impact effects and the mines'
// calls go to the journal. A mine goes off only when spent.
#include "world/shothit.h"

#include "poDynCreate.h"
#include "tests/support/journal.h"
#include "world/objpos.h"
#include "world/shot.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

namespace {

std::string typeOf(const game_object* o) {
    return std::to_string(o->objType);
}

} // namespace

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

void shot::blast(game_object* spared) {
    jxtest::note("shot::blast " + typeOf(this) + (spared ? " spared" : " none"));
}

void genericBullet::playImpactEffects() {
    if (pooledModel && node)
        jxtest::note("genericBullet::playImpactEffects " + typeOf(this));
    else
        impactEffectFlag = 0;
}

void genericBullet::scatterBlastMarks(float r) {
    char text[64];
    std::snprintf(text, sizeof text, "genericBullet::scatterBlastMarks %g", double(r));
    jxtest::note(text);
}

void genericBullet::fighterBulletBlast() {
    jxtest::note("genericBullet::fighterBulletBlast");
}

disruptorBullet::~disruptorBullet() {
    if (!dyn)
        jxtest::note("disruptorBullet::~disruptorBullet");
}

int mineBullet::update() {
    jxtest::note("mineBullet::update");
    game_object::update();
    return spent ? 1 : 0;
}

void mineBullet::reveal() {
    jxtest::note("mineBullet::reveal");
}

void mineBullet::restoreAfterLoad() {
    jxtest::note("mineBullet::restoreAfterLoad");
}
