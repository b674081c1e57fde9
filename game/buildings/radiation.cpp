// The radiation companion of an irradiated unit, and the persistent generator holder.
#include "buildings/objeffects.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/sob.h"

#include <vector>

#include "oxlockstep.h"

namespace {

// The unit saves its companion through a pointer.
poNDynCreate::factory<radiation> radiationFactory("radiation");
poNDynCreate::factory<randomHolder> randomFactory("rand");

// Upper end of the types that radiation harms around the unit: 1 to 31 are hit, while a radar,
// type 32, is spared.
constexpr int kLastUnitType = 31;

} // namespace

radiation::radiation() = default;

radiation::radiation(int32_t handle) : unitHandle(handle) {
    duration.start(kDuration);
}

radiation::~radiation() = default;

void radiation::serialize(poCArchive& archive, bool loading) {
    archive.serialize(unitHandle, loading);
    archive.serialize(duration, loading);
}

void updateRadiation(radiation* r) {
    if (!r)
        return;
    auto* unit = dynamic_cast<sob*>(obj_index_list::getObject(r->unitHandle));
    if (!unit)
        return;
    if (r->duration.getRemaining() <= 0) {
        // The unit's pointer is cleared only if it still names r, so a different companion stays
        // attached. After the delete the caller must not use r again.
        if (unit->radiation == r)
            unit->radiation = nullptr;
        delete r;
        return;
    }
    if (theObjectMap) {
        // Gathered first: the damage may end objects the walk would still read.
        std::vector<game_object*> reached;
        theObjectMap->beginRadiusQuery(unit->livePosition(), radiation::kRadius, 0);
        float d2 = 0.0f;
        while (game_object* o = theObjectMap->nextEnemyInRadius(&d2, nullptr))
            reached.push_back(o);
        // Passes over the irradiated unit itself, which takes its damage once below, and over
        // ownerless objects, those of the same owner and those of player number 0.
        for (game_object* o : reached)
            if (o != unit && o->owner && unit->owner && o->owner != unit->owner &&
                o->owner->getPlayerNumber() != 0 && unit->owner->isEnemyOf(o->owner) &&
                o->objType >= 1 && o->objType <= kLastUnitType)
                o->takeDamage(nullptr, radiation::kDamage);
    }
    // Comes last because the damage may end the unit; nothing after it reads unit or r.
    unit->takeDamage(nullptr, radiation::kDamage);
}

void randomHolder::serialize(poCArchive& archive, bool loading) {
    // The seed travels as four raw bytes. Saving leaves the generator alone; loading overwrites
    // this local copy, which then becomes the generator's seed.
    uint32_t state = uint32_t(generator.getSeed());
    archive.serialize(&state, sizeof state, 1, loading);
    if (loading)
        generator.setSeed(int(state));
}
