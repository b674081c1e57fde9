// The cloaking field: the per-frame check of the marks, the two sweeps and the saved form.
#include "world/cloak.h"

#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "world/comandob.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/objpos.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<cloak> cloakFactory("cloak");

constexpr int kSpy = 7;

bool isMarkable(int type) {
    return (type >= 1 && type <= 70) || type == 76;
}

// A mark stays while it names a live object whose field is switched on and covers the
// position; a live object without a cloak record keeps it.
bool markHolds(int32_t handle, const objpos& position) {
    if (handle == -1)
        return false;
    commandObj* source = obj_index_list::getObject(handle);
    if (!source)
        return false;
    const cloak* field = source->cloakRecord;
    return !field || (field->active && field->covers(position));
}

// Marks the cloak record of a command object the sweep found (none for any other object) with
// the sweeping field's handle; its next update must look at the mark.
void mark(game_object* found, int32_t cloak::*which, int32_t handle) {
    auto* object = dynamic_cast<commandObj*>(found);
    if (!object || !object->cloakRecord)
        return;
    object->cloakRecord->*which = handle;
    object->cloakAtRest = false;
}

} // namespace

cloak::cloak(commandObj* owner) : owner(owner) {}

void cloak::serialize(poCArchive& archive, bool loading) {
    archive.serialize(owner, loading);
    archive.serialize(coveredBy, loading);
    archive.serialize(revealedBy, loading);
    archive.serialize(radius, loading);
    archive.serialize(active, loading);
    archive.serialize(selfCloak, loading);
    archive.serialize(cloaked, loading);
    archive.serialize(coversOwn, loading);
    archive.serialize(revealsEnemies, loading);
}

bool cloak::covers(const objpos& position) const {
    if (!owner)
        return false;
    return owner->position.distanceSquaredXZ(position) < radius * radius;
}

void cloak::update() {
    if (!owner)
        return;
    const objpos& here = owner->position;
    if (coveredBy != 0 && !markHolds(coveredBy, here))
        coveredBy = 0;
    if (revealedBy != 0 && !markHolds(revealedBy, here))
        revealedBy = 0;
    if (active && coversOwn)
        coverOwn();
    if (active && revealsEnemies)
        revealEnemies();
    cloaked = (coveredBy != 0 || (selfCloak && active)) && revealedBy == 0;
    owner->cloakAtRest = coveredBy == 0 && revealedBy == 0 && !active && !cloaked;
}

void cloak::setActive(bool on) {
    active = on;
    if (owner)
        owner->cloakAtRest = false;
}

void cloak::coverOwn() {
    if (!owner || !theObjectMap)
        return;
    theObjectMap->beginRadiusQuery(owner->position, radius, OBJMAP_COMMAND);
    while (game_object* found = theObjectMap->nextInRadius(nullptr)) {
        if (found->owner != owner->owner || !isMarkable(found->objType))
            continue;
        mark(found, &cloak::coveredBy, owner->handleRecord.handle);
    }
}

void cloak::revealEnemies() {
    if (!owner || !theObjectMap || !owner->owner)
        return;
    const bool spy = owner->objType == kSpy;
    theObjectMap->beginRadiusQuery(owner->position, radius, OBJMAP_COMMAND);
    while (game_object* found = theObjectMap->nextInRadius(nullptr)) {
        if (!found->owner || !owner->owner->isEnemyOf(found->owner))
            continue;
        if (isMarkable(found->objType) && (!spy || found->objType == kSpy))
            mark(found, &cloak::revealedBy, owner->handleRecord.handle);
        if (!spy && found->isRadar())
            found->setRadarData(owner->handleRecord.handle);
    }
}
