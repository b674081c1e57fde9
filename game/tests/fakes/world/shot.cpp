// Fake of the shots (world/shot.h) until they land: a shot fired or a mine laid goes to the
// journal and no shot is made. The shot classes are made with their type, weapon, owner and
// damage and fly nowhere; the genericBullet's end plays the impact as the real one does.
#include "world/shot.h"

#include "catalogue/objinfo.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"
#include "world/comandob.h"
#include "world/objindex.h"
#include "world/objpos.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

// Lets code that fires run without any shot in flight: createShot, fireShot and layMine journal
// their arguments and return null, and the lead aim's result comes from the control state. Shot
// objects can still be constructed directly, and then they are filed in the object map under their
// own category, carry their damage as health and save themselves through the chain of base
// classes. Shooter and target are held as handles and looked up at each use.
bool predictLeadAim(commandObj*, const objpos&, commandObj*, objpos& aim, int32_t shotType,
                    int weapon, float* heading, float) {
    char text[120];
    std::snprintf(text, sizeof text, "predictLeadAim %g %g %g %d %d", double(aim.x), double(aim.y),
                  double(aim.z), int(shotType), weapon);
    jxtest::note(text);
    const auto& s = fakes::world::state();
    // The heading is written independently of the result, so a test can have one written while the
    // function returns false. The aim is journaled as it came in and is not changed.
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

// Gives an empty mask for whatever arguments it gets.
uint32_t getWeaponTerrainMask(int32_t, int) {
    return 0;
}

// ---- The shot classes ----

namespace {
poNDynCreate::factory<genericBullet> genericFactory("genericBullet");
poNDynCreate::factory<mineBullet> mineFactory("mineBullet");
poNDynCreate::factory<seaMineBullet> seaMineFactory("seaMineBullet");
} // namespace

// A null shooter is allowed: the shot then has no owner and a shooter handle of 0.
shot::shot(commandObj* shooter, int32_t type)
    : game_object(shooter ? shooter->owner : nullptr, type),
      shooterHandle(shooter ? shooter->handleRecord.handle : 0) {
    // Shots are filed apart, where blasts find the mines.
    if (ObjectMapArea* cell = mapEntry.cell) {
        // The entry leaves the cell while it still has its old category and is added again under
        // the new one. Changing the category in place would leave it filed where it was first put.
        cell->removeEntry(&mapEntry);
        mapEntry.category = OBJMAP_SHOT;
        cell->addEntry(&mapEntry);
    } else {
        // The shot is in no cell yet, so there is nothing to refile; the category is only set for
        // later.
        mapEntry.category = OBJMAP_SHOT;
    }
}
shot::shot() = default;
shot::~shot() = default;

void shot::serialize(poCArchive& archive, bool loading) {
    // When serializeBase returns false, neither the base class nor the fields below are processed.
    // Their order is the saved layout, so saving and loading must both keep it.
    if (!archive.serializeBase(*this, loading))
        return;
    game_object::serialize(archive, loading);
    archive.serialize(weaponIndex, loading);
    archive.serialize(shooterHandle, loading);
    archive.serialize(spent, loading);
    archive.serialize(targetHandle, loading);
}

// Looks the handle up afresh on every call, so the result can be null, as for a shot made without
// a shooter; callers must check it.
commandObj* shot::getShooter() {
    return obj_index_list::getObject(shooterHandle);
}

commandObj* shot::getTarget() {
    return obj_index_list::getObject(targetHandle);
}

bool shot::canHit(game_object*) {
    return true;
}

// The first node recorded wins and later calls return false. A null node also returns true, but
// leaves the place open for the next call.
bool shot::recordHitNode(oxCNode* n) {
    if (hitNode)
        return false;
    hitNode = n;
    return true;
}

// Only stops the flight line and sets the flag; the object is not deleted here. mineBullet::update
// returns 1 once the flag is set.
void shot::markSpent() {
    flightLine.stop();
    spent = 1;
}

genericBullet::genericBullet(commandObj* shooter, int32_t type, int32_t weapon)
    : shot(shooter, type) {
    weaponIndex = weapon;
    // A bullet's health holds its damage: a weapon whose getDamage gives 40 makes a bullet with
    // health 40. Without a catalogue record, health stays as the base constructors left it.
    if (info)
        health = info->getDamage(weapon);
}
genericBullet::genericBullet() = default;
// Runs before the base destructors, while the node and type that playImpactEffects reads are still
// there. The derived part is already gone, so genericBullet's own version is the one called.
genericBullet::~genericBullet() {
    playImpactEffects();
}

void genericBullet::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    shot::serialize(archive, loading);
}

void genericBullet::restoreAfterLoad() {}

// Adds no movement or homing; the bullet does just what the base class's update does.
int genericBullet::update() {
    return game_object::update();
}

void genericBullet::setHomingTarget(game_object*) {}

// Adds no fields of its own, so its saved form is that of genericBullet.
void flameBullet::serialize(poCArchive& archive, bool loading) {
    genericBullet::serialize(archive, loading);
}

sniperBullet::sniperBullet(commandObj* shooter, int32_t type, int32_t weapon)
    : genericBullet(shooter, type, weapon) {}

void sniperBullet::serialize(poCArchive& archive, bool loading) {
    genericBullet::serialize(archive, loading);
}

mineBullet::mineBullet(commandObj* shooter, int32_t type, int32_t weapon)
    : genericBullet(shooter, type, weapon) {
    // The ground options can be set only when the base constructors have left a node.
    if (node)
        node->setOption(OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND);
}

void disruptorBullet::serialize(poCArchive& archive, bool loading) {
    genericBullet::serialize(archive, loading);
}

void stunBullet::serialize(poCArchive& archive, bool loading) {
    genericBullet::serialize(archive, loading);
}
