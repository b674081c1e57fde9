// techCentre: the technologies' orders, panel, paid work and the flag each grants its owner.
#include "buildings/techcent.h"

#include "audio/sfxtable.h"
#include "buildings/buildingcatalogue.h"
#include "buildings/buildingframe.h"
#include "buildings/researchf.h"
#include "ingame/userinterface.h"
#include "players/multorder.h"
#include "players/player.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "world/comtimer.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Researches technologies one at a time and grants each through the removal of its order. A panel
// click sends a message, executeOrder starts the queued order's timer, and researchStep ticks it
// in GS_MANUFACTURE. On completion completedResearch is set just for the nextOrder call, during
// which orderRemoved recognises the finished order and sets the owner's flag. Research numbers,
// panel codes and costs come from researchf, so the two buildings have to agree on them.
poNDynCreate::factory<techCentre> factory("techCentre");

constexpr int kRequestSound = 213;
constexpr int kCancelSound = 215;
constexpr int kStartSound = 370;
constexpr int kDoneSound = 371;

bool isTechnology(int32_t research) {
    return research >= researchf::kFirstTechnology && research <= researchf::kLastTechnology;
}

bool isLocal(const player* p) {
    return p && p == getLocalPlayer();
}

} // namespace

const commandObj::stateHandler techCentre::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&techCentre::researchStep), GS_MANUFACTURE},
    buildingFrame::kDyingEntry,
    buildingFrame::kDieEntry,
    buildingFrame::kBuildEntry,
    buildingFrame::kUnloadEntry};

techCentre::techCentre(const objpos& at, player* newOwner) : cargoBuilding(kType, at, newOwner) {
    currentResearch = researchf::kNoResearch;
    // The row is dereferenced without a test, so the building catalogue must hold one for this
    // type.
    buildingFrame::setCapacities(*this, *findBuildingRow(kType));
    buildingFrame::startWork(*this, at);
}

void techCentre::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        cargoBuilding::serialize(archive, loading);
    // completedResearch is not saved: it differs from kNoResearch only while researchStep moves
    // the queue on.
    archive.serialize(currentResearch, loading);
    if (loading && !researchf::isResearchOrNone(currentResearch))
        archive.fail("techCentre: research %d is none of 169..181", int(currentResearch));
    if (loading && !archive.isFailed())
        restoreAfterLoad();
}

int techCentre::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}

int techCentre::getResearchCost() {
    return researchf::costOf(currentResearch);
}

int techCentre::executeOrder() {
    const order* current = orders.head;
    if (!current)
        return 0;
    const orderPacket& p = current->packet;
    if (p.type == ORDER_STOP) {
        currentResearch = researchf::kNoResearch;
        return cargoBuilding::executeOrder();
    }
    if (p.type != ORDER_RESEARCH)
        return cargoBuilding::executeOrder();
    // The running order is still at the head of the queue, so without this return another call
    // would restart its timer.
    if (currentResearch != researchf::kNoResearch)
        return 0;
    // Has to precede the timer's start, as the cost is looked up from this field.
    currentResearch = p.value;
    if (timer)
        timer->start(commandObjTimer::kResearch, 0, 0, 0);
    if (isLocal(owner))
        playInterfaceSound(kStartSound);
    setState(GS_MANUFACTURE, __FILE__, __LINE__);
    return 0;
}

// The state is left alone; researchStep notices the missing research on a later update and goes
// back to GS_WORK.
void techCentre::cancelResearch() {
    currentResearch = researchf::kNoResearch;
    if (timer)
        timer->kind = commandObjTimer::kIdle;
}

void techCentre::orderRemoved(orderPacket* order) {
    // Tells a finished order from a cancelled one: outside researchStep's completion
    // completedResearch is kNoResearch, so a cancelled order falls through to the base class. The
    // range test keeps the flag index valid, 173 giving 173 - 170 = 3.
    if (order && order->type == ORDER_RESEARCH && order->value == completedResearch &&
        isTechnology(completedResearch)) {
        if (owner)
            owner->techFlags[completedResearch - researchf::kFirstTechnology] = 1;
        refreshCommandPanel();
        currentResearch = researchf::kNoResearch;
        completedResearch = researchf::kNoResearch;
        return;
    }
    cargoBuilding::orderRemoved(order);
}

void techCentre::panelOrder(int kind, int code, int arg, bool alt, int index) {
    const int32_t research = researchf::researchOfCode(code);
    if (!isTechnology(research)) {
        // Codes that are not technologies may belong to the cargo panel, so the base class gets
        // them with all arguments unchanged.
        cargoBuilding::panelOrder(kind, code, arg, alt, index);
        trace("%s", "techCentre::panelOrder() - tc given bad research type");
        return;
    }
    // A technology is queued at most once per click history here: the same test decides whether a
    // cancel has something to remove and whether a request still needs sending.
    const bool queued = orders.countOrders(ORDER_RESEARCH, research) > 0;
    if (kind != 1) {
        playInterfaceSound(kCancelSound);
        if (queued)
            theJx.orders.sendRemove(OM_REMOVE, ORDER_RESEARCH, this, 1, research);
        return;
    }
    // A technology the owner already has is ignored silently, before the request sound.
    if (!owner || owner->techFlags[research - researchf::kFirstTechnology])
        return;
    playInterfaceSound(kRequestSound);
    if (!queued)
        theJx.orders.sendBuild(OM_BUILD, ORDER_RESEARCH, this, research);
}

int techCentre::researchStep() {
    // Returning before the tick suspends the research without losing its progress.
    if (getStun() || isInfected())
        return 0;
    if (currentResearch == researchf::kNoResearch) {
        trace("%s", "techCentre::manufacture() - tc not researching anything");
        setState(GS_WORK, __FILE__, __LINE__);
        return 0;
    }
    if (!timer || !timer->tick(false, 0, 0))
        return 0;
    if (isLocal(owner))
        playInterfaceSound(kDoneSound);
    setState(GS_WORK, __FILE__, __LINE__);
    // The order's leaving grants the technology (orderRemoved).
    completedResearch = currentResearch;
    // completedResearch has to be set by now, because orderRemoved compares it with the order that
    // leaves the queue.
    orders.nextOrder(0);
    // Cleared again even if nothing was granted, so that a later removal of the same research is
    // not taken for a completion.
    completedResearch = researchf::kNoResearch;
    currentResearch = researchf::kNoResearch;
    return 0;
}
