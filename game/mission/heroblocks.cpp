// The hero actions, their blocks and the alight notice of a unit at a path's end.
#include "mission/heroblocks.h"

#include "mission/eventaction.h"
#include "mission/missionitems.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "shell/jx.h"
#include "world/cargobuilding.h"
#include "world/cargovehicle.h"
#include "world/comandob.h"
#include "world/sob.h"

#include <unordered_set>

#include "oxlockstep.h"

// The blocks are chained through their next field. The list does not own them: nothing here
// deletes a block through it, and a block that goes away must take itself out.
eaCHeroAlightBlock* heroAlightBlockList = nullptr;

namespace {
poNDynCreate::factory<eaCHeroWarpBoard> f1("eaCHeroWarpBoard");
poNDynCreate::factory<eaCHeroBoard> f2("eaCHeroBoard");
poNDynCreate::factory<eaCHeroAlight> f3("eaCHeroAlight");
poNDynCreate::factory<eaCHeroLand> f4("eaCHeroLand");
poNDynCreate::factory<eaCHeroHover> f5("eaCHeroHover");
poNDynCreate::factory<eaCHeroBoardBlock> f6("eaCHeroBoardBlock");
poNDynCreate::factory<eaCHeroAlightBlock> f7("eaCHeroAlightBlock");
poNDynCreate::factory<eaCHeroLandBlock> f8("eaCHeroLandBlock");
poNDynCreate::factory<eaCHeroHoverBlock> f9("eaCHeroHoverBlock");

// Both ends count, so 20 and 24 pass and 25 does not. eaCHeroLandBlock::isFinished tests its own
// wider range, 20 to 26, so the two are not interchangeable.
bool isHelicopter(int32_t type) {
    return type >= 20 && type <= 24;
}

// Decides which cargo class eaCHeroWarpBoard::perform casts the carrier to. 70 passes by the range
// and 138 by its own test, while 71 fails both.
bool isBuildingOrFlag(int32_t type) {
    return (type >= 32 && type <= 70) || type == 138;
}

// Takes over b: the queue receives it, or it is deleted at once when there is no queue. Callers
// must therefore fill in the block's fields first and not touch it after the call.
void block(eaCActionQueue* queue, eaCActionBlock* b) {
    if (queue)
        queue->blockActions(b);
    else
        delete b;
}

// The alight list read from an archive: alight blocks only, each once (no cycle).
bool alightListIsSound(eaCHeroAlightBlock* head) {
    // insert reports false for a pointer it already holds, which ends the walk: a chain A, B, A
    // returns false on the third step instead of running forever. An empty list passes.
    std::unordered_set<const eaCHeroAlightBlock*> seen;
    for (const eaCHeroAlightBlock* b = head; b; b = b->next)
        if (!seen.insert(b).second)
            return false;
    return true;
}

} // namespace

// ---- the actions -------------------------------------------------------------------------------

eaCHeroAction::eaCHeroAction() {
    reportDefaultConstruction();
}

eaCHeroAction::eaCHeroAction(missionParams& params) {
    hero = eventaction::parseHeroName(params.next());
}

void eaCHeroAction::serialize(poCArchive& archive, bool loading) {
    // A refusal skips the base part and the hero only. Nothing is returned to the derived
    // serialize, which goes on to its own field either way.
    if (!archive.serializeBase(*this, loading))
        return;
    eaCGameAction::serialize(archive, loading);
    archive.serialize(hero, loading);
}

// The base constructor runs first and takes the hero, so the carrier is the second value. The
// parameters are handed out strictly in order, so swapping the reads would swap the two roles.
eaCHeroWarpBoard::eaCHeroWarpBoard(missionParams& params) : eaCHeroAction(params) {
    carrier = eventaction::parseHeroName(params.next());
}

void eaCHeroWarpBoard::serialize(poCArchive& archive, bool loading) {
    eaCHeroAction::serialize(archive, loading);
    archive.serialize(carrier, loading);
}

// Loads the hero directly, with no order and no block, so the event has nothing to wait for. The
// result is false on every path and does not tell whether the hero got aboard.
bool eaCHeroWarpBoard::perform(eaCActionQueue*, unsigned) {
    commandObj* h = missionObject(hero);
    commandObj* c = missionObject(carrier);
    if (!h || !c)
        return false;
    if (isBuildingOrFlag(c->objType)) {
        if (auto* b = dynamic_cast<cargoBuilding*>(c))
            b->loadPassenger(int32_t(hero), false);
    } else if (auto* v = dynamic_cast<cargoVehicle*>(c)) {
        v->loadPassenger(int32_t(hero), false);
    }
    return false;
}

eaCHeroBoard::eaCHeroBoard(missionParams& params) : eaCHeroAction(params) {
    carrier = eventaction::parseHeroName(params.next());
}

void eaCHeroBoard::serialize(poCArchive& archive, bool loading) {
    eaCHeroAction::serialize(archive, loading);
    archive.serialize(carrier, loading);
}

// Both objects must be live before anything is sent; otherwise no block is queued either, and the
// event does not wait for a boarding that was never ordered.
bool eaCHeroBoard::perform(eaCActionQueue* queue, unsigned) {
    commandObj* h = missionObject(hero);
    commandObj* c = missionObject(carrier);
    if (!h || !c)
        return false;
    theJx.orders.sendTargetOrder(OM_BOARD, ORDER_BOARD, h, 0, c);
    auto* b = new eaCHeroBoardBlock();
    b->hero = int32_t(hero);
    b->carrier = int32_t(carrier);
    block(queue, b);
    return false;
}

bool eaCHeroAlight::perform(eaCActionQueue* queue, unsigned) {
    commandObj* h = missionObject(hero);
    // The carrier comes from the hero's own inCargo, not from the script. A hero that stands free
    // has no live container, so it gets neither order nor block. A carrier that is itself inside a
    // live object is turned down as well.
    commandObj* c = h ? missionObject(uint32_t(h->inCargo)) : nullptr;
    if (!c || missionObject(uint32_t(c->inCargo)))
        return false;
    // The roles are the reverse of boarding: the carrier receives the order and the hero is its
    // target.
    theJx.orders.sendTargetOrder(OM_UNLOAD_SINGLE, ORDER_UNLOAD_SINGLE, c, 0, h);
    auto* b = new eaCHeroAlightBlock();
    // The block must be linked before block() is called. Without a queue that call deletes it, and
    // the destructor then takes it off the list; linking afterwards would leave the head pointing
    // at freed memory.
    b->next = heroAlightBlockList;
    heroAlightBlockList = b;
    b->hero = int32_t(hero);
    // Remembers the container at the time of the order, so that notifyHeroAlightBlocks can later
    // tell whether the hero is still in that same one.
    b->carrier = h->inCargo;
    block(queue, b);
    return false;
}

bool eaCHeroLand::perform(eaCActionQueue* queue, unsigned) {
    commandObj* h = missionObject(hero);
    if (!h || !isHelicopter(h->objType))
        return false;
    // The same up-down order is used by eaCHeroHover to lift off, so it goes out only to a
    // helicopter in the air. One already down still gets a block, which is finished as soon as it
    // is asked, if the hero is still down.
    if (!h->isOnGround())
        theJx.orders.sendUnitOrder(OM_UPDOWN, ORDER_GO_UPDOWN, h, 0);
    auto* b = new eaCHeroLandBlock();
    b->hero = int32_t(hero);
    block(queue, b);
    return false;
}

bool eaCHeroHover::perform(eaCActionQueue* queue, unsigned) {
    commandObj* h = missionObject(hero);
    // The mirror of eaCHeroLand: the shared up-down order is sent only from the ground, since a
    // helicopter already flying needs no lift-off.
    if (h && isHelicopter(h->objType) && h->isOnGround())
        theJx.orders.sendUnitOrder(OM_UPDOWN, ORDER_GO_UPDOWN, h, 0);
    auto* b = new eaCHeroHoverBlock();
    b->hero = int32_t(hero);
    block(queue, b);
    return false;
}

// ---- the blocks --------------------------------------------------------------------------------

void eaCHeroBoardBlock::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    eaCActionBlock::serialize(archive, loading);
    archive.serialize(hero, loading);
    archive.serialize(carrier, loading);
}

bool eaCHeroBoardBlock::isFinished() {
    commandObj* h = missionObject(uint32_t(hero));
    // Equal handles alone are not enough. inCargo must also name a live object, so a handle left
    // over from a carrier that is gone does not count as aboard.
    return h && missionObject(uint32_t(h->inCargo)) && h->inCargo == carrier;
}

eaCHeroAlightBlock::eaCHeroAlightBlock() = default;

eaCHeroAlightBlock::~eaCHeroAlightBlock() {
    if (dyn) {
        // A failed read deletes what it made, in no order: the head it restored must not
        // outlive it (the links between its blocks go with them).
        if (heroAlightBlockList == this)
            heroAlightBlockList = nullptr;
        return;
    }
    // Walks the addresses of the links instead of the blocks, so the head and a later block are
    // removed by the same assignment. With C, B, A in the list, deleting B stores A in C's next. A
    // block that is not listed changes nothing.
    for (eaCHeroAlightBlock** link = &heroAlightBlockList; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
}

void eaCHeroAlightBlock::serialize(poCArchive& archive, bool loading) {
    // The list head belongs to no single block, so the first one to reach the archive carries it,
    // ahead of its own fields. It is read into a local and becomes the global head only if the
    // archive has not failed and the chain has no circle.
    if (archive._isFirstSerialize("eaCHeroAlightBlock")) {
        eaCHeroAlightBlock* head = heroAlightBlockList;
        archive.serialize(head, loading);
        if (loading && !archive.isFailed()) {
            if (alightListIsSound(head))
                heroAlightBlockList = head;
            else
                archive.fail("eaCHeroAlightBlock: the alight list runs in a circle");
        }
    }
    if (!archive.serializeBase(*this, loading))
        return;
    eaCActionBlock::serialize(archive, loading);
    archive.serialize(next, loading);
    archive.serialize(hero, loading);
    archive.serialize(carrier, loading);
    archive.serialize(finished, loading);
    // Each block checks the chain once its own link is read: whichever link closes a circle is
    // read last.
    if (loading && !archive.isFailed() && !alightListIsSound(this))
        archive.fail("eaCHeroAlightBlock: the alight list runs in a circle");
}

void eaCHeroLandBlock::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    eaCActionBlock::serialize(archive, loading);
    archive.serialize(hero, loading);
}

bool eaCHeroLandBlock::isFinished() {
    commandObj* h = missionObject(uint32_t(hero));
    // 25 and 26 are accepted here although isHelicopter refuses them, and a hero without a live
    // object is not finished.
    return h && h->objType >= 20 && h->objType <= 26 && h->isOnGround();
}

void eaCHeroHoverBlock::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    eaCActionBlock::serialize(archive, loading);
    archive.serialize(hero, loading);
}

bool eaCHeroHoverBlock::isFinished() {
    // dynamic_cast passes a null pointer on as null, so the one check of h covers both a hero that
    // is gone and an object that is not a sob.
    auto* h = dynamic_cast<sob*>(missionObject(uint32_t(hero)));
    return h && isHelicopter(h->objType) && h->isAtCruiseHeight();
}

// ---- the notice of a unit at a path's end -------------------------------------------------------

void sob::notifyHeroAlightBlocks() {
    // Stops at the first block for this unit, which is the newest, whether or not it gets marked.
    // Older blocks for the same hero are left as they are.
    for (eaCHeroAlightBlock* b = heroAlightBlockList; b; b = b->next) {
        commandObj* h = missionObject(uint32_t(b->hero));
        if (!h || h != this)
            continue;
        // A hero that has moved into a different carrier counts as out. With 17 recorded, an
        // inCargo of 0 or 18 finishes the block, and 17 keeps it waiting while that carrier lives.
        const bool stillAboard = missionObject(uint32_t(inCargo)) && inCargo == b->carrier;
        if (!stillAboard)
            b->finished = true;
        return;
    }
}
