// wallTower: the post of a wall line and its rebuild in place.
#include "buildings/wallTower.h"

#include "buildings/buildingframe.h"
#include "buildings/wall.h"

#include "oxnode.h"
#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Runs a wall line's post on the shared building code, with a state table that also allows
// manufacture and building. Its rebuild uses the same wallRebuild::step as a wall piece, but ends
// the old tower with kill rather than by setting GS_DIE. It stores no links to the wall pieces;
// they hold its handle instead.
poNDynCreate::factory<wallTower> factory("wallTower");

} // namespace

const commandObj::stateHandler wallTower::kStates[kStateCount] = {
    buildingFrame::kManufactureEntry, buildingFrame::kDyingEntry, buildingFrame::kDieEntry,
    buildingFrame::kBuildEntry};

wallTower::wallTower(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    buildingFrame::startWork(*this, at);
    restoreAfterLoad();
}

wallTower::~wallTower() {
    if (dyn)
        return;
    // The tower passes itself as the one removed, so that it does not mark its own footprint again
    // while it is being destroyed.
    wall::remarkNeighbours(position, this);
}

void wallTower::restoreAfterLoad() {
    if (!node)
        return;
    node->clearOption(OX_NODE_ALIGN_TO_GROUND);
    node->setOption(OX_NODE_ON_GROUND);
}

void wallTower::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<building>(*this, archive, loading);
}

int wallTower::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}

void wallTower::panelOrder(int kind, int code, int arg, bool alt, int index) {
    commandObj::panelOrder(kind, code, arg, alt, index);
}

void wallTower::processManufacture() {
    if (wallRebuild::step(*this,
                          "wallTower::processManufacture() - building not manufacturing anything"))
        kill(0);
}
