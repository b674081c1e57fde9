// The frame every building class follows: what its constructor does after its base part, the
// order of its per-tick update with the points where the class puts its own work, and the
// saved form of what it owns. Each class registers its persistence factory under its class
// name from the catalogue (buildings/buildingcatalogue.h), keeps a static state table whose
// shared handlers are the bases', and finds its model's nodes again after loading.
#pragma once

#include "world/building.h"
#include "world/cargobuilding.h"
#include "world/comandob.h"

#include "poArchive.h"

class oxCNode;
class player;
class turret;
struct buildingCatalogueRow;

namespace buildingFrame {

// The neutral player (slot 0) or none.
bool isNeutral(const player* owner);

// ---- construction ----
// The object's own combat component, attached; the neutral player's objects keep the shared
// one that does nothing.
void attachOwnCombat(commandObj& object);
// The object joins the end of the live-object list (when there is one).
void joinLiveList(game_object& object);
// A turreted gun's model look-ups: the turret's nodes under the model, with findFireNode the
// object's fire node ("d_firenode*" under the barrel; the barrel itself when it has none), then
// the class's turret set-up.
void bindTurret(commandObj& gun, turret& gunTurret, bool findFireNode);

// A cargo class's capacities from its catalogue row: passenger limit, total and free space
// (nothing for a row that sets none).
void setCapacities(cargoBuilding& holder, const buildingCatalogueRow& row);
// The mission structures' passengers: a robot (types 1..9) whose owner is not an enemy of the
// holder's owner (the same player, an ally, or either side neutral).
bool isFriendlyRobot(const building& holder, const game_object* object);
// The building passes to another player as a garrison or a wreck does: out of the old owner's
// store and count, into the new owner's.
void passTo(building& b, player* newOwner);
// A garrison (bunker, defence tower) belongs to whoever occupies it: an empty one of a player
// (built and not being sold) passes to the neutral player, one whose first passenger is another
// player's passes to that player. Under construction it shows the neutral player's logo.
void followGarrison(cargoBuilding& garrison);
// The construction steps after the base part that most classes share: GS_WORK pending, the
// node placed at the position (unless placeNode is false), the live-object list joined.
void startWork(building& b, const objpos& at, bool placeNode = true);

// ---- the state tables ----
// The entries every table shares: the construction visual while building, the dying building's
// step to GS_DESTROYED, and the end (deleted at the next pass). A factory's GS_MANUFACTURE entry
// is its own one-line step that calls processManufacture, which the walls replace.
inline constexpr commandObj::stateHandler kBuildEntry{
    static_cast<int (commandObj::*)()>(&building::constructionStep), GS_BUILD};
inline constexpr commandObj::stateHandler kDyingEntry{&commandObj::dyingToDestroyed, GS_DYING};
inline constexpr commandObj::stateHandler kDieEntry{&game_object::markDead, GS_DIE};
// The factories' (and the rebuilding walls') manufacture: one step of processManufacture.
inline constexpr commandObj::stateHandler kManufactureEntry{
    static_cast<int (commandObj::*)()>(&building::manufactureStep), GS_MANUFACTURE};
// The cargo classes' unload (one passenger every 16 frames) and the garrisons' attack through
// their passengers.
inline constexpr commandObj::stateHandler kUnloadEntry{
    static_cast<int (commandObj::*)()>(&cargoBuilding::unloadStep), GS_UNLOAD};
inline constexpr commandObj::stateHandler kAttackEntry{
    static_cast<int (commandObj::*)()>(&cargoBuilding::attackStep), GS_ATTACK};

// ---- the per-tick update ----
// The class's work at the points of the update; each does nothing unless the class says.
struct classWork {
    // Before the base step (the turret follows its model, the team logo, node mirroring).
    void first() {}
    // Right after the base step.
    void afterBase() {}
    // Right after the pending state was taken.
    void afterPendingState() {}
    // Before the state handler.
    void beforeStates() {}
    // After the state handler (the guns' combat hook, idle sweep and infected shot).
    void afterStates() {}
};

// A garrison's work: it follows its occupants before the base step.
struct garrisonWork : classWork {
    cargoBuilding& garrison;
    explicit garrisonWork(cargoBuilding& g) : garrison(g) {}
    void first() { followGarrison(garrison); }
};

// The update of a building class, in its fixed order: the class's first work, the base step
// (shields, cloak, stun, virus, fire; its result is not used), the pending state, the kept bit
// of the flags, the handler of the current state from the table (none: nothing), and last the
// common building step (doors, upgrades, the command object's frame service). A dead building
// goes at the next pass of the live-object list, so the answer is always 0.
template <class Work = classWork>
int update(building& b, const commandObj::stateHandler* table, int count, Work&& work = Work()) {
    work.first();
    b.game_object::update();
    work.afterBase();
    b.applyPendingState();
    work.afterPendingState();
    if (b.extraQuery1())
        b.flags |= game_object::kKeptFlag;
    work.beforeStates();
    b.runStateHandler(table, count);
    work.afterStates();
    b.updateDoor();
    return 0;
}

// The factories' take-over of a pending state: when the factory starts work, the owner's
// computer player learns that a factory of its building class is available.
void takePendingStateAnnouncingFactory(building& factory);

// ---- the saved form ----
// A member the class owns by pointer (its turret): the reference, claimed when read so that a
// failed load leaves it to the archive; null when the read failed.
template <class T> void serializeOwned(poCArchive& archive, T*& member, bool loading) {
    archive.serialize(member, loading);
    if (loading && (archive.isFailed() || !archive.claim(member)))
        member = nullptr;
}

// The saved form of a class with no fields of its own: the base part (Base::serialize), then,
// loading, the model look-ups again.
template <class Base> void serializeBaseOnly(Base& object, poCArchive& archive, bool loading) {
    if (archive.serializeBase(object, loading))
        object.Base::serialize(archive, loading);
    if (loading && !archive.isFailed())
        object.restoreAfterLoad();
}

} // namespace buildingFrame
