// defTower: the cargo frame with the garrison's ownership rule and the wall line's marks.
#include "buildings/defTower.h"

#include "buildings/buildingcatalogue.h"
#include "buildings/buildingframe.h"
#include "buildings/wall.h"
#include "oxnode.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<defTower> factory("defTower");

// Cleared on the tower's model (the engine's meaning; the model is otherwise unchanged).
constexpr uint32_t kOptionFlag = 0x10000;

} // namespace

const commandObj::stateHandler defTower::kStates[kStateCount] = {
    buildingFrame::kDyingEntry, buildingFrame::kUnloadEntry, buildingFrame::kDieEntry,
    buildingFrame::kBuildEntry, buildingFrame::kAttackEntry};

defTower::defTower(const objpos& at, player* newOwner) : cargoBuilding(kType, at, newOwner) {
    setState(GS_WORK, "defTower", __LINE__);
    setPositionFrom(at);
    buildingFrame::joinLiveList(*this);
    buildingFrame::setCapacities(*this, *findBuildingRow(kType));
    if (node)
        node->clearOption(kOptionFlag);
}

defTower::~defTower() {
    if (dyn)
        return;
    updateMapFootprint(false, kType);
    wall::remarkNeighbours(position, this);
}

void defTower::restoreAfterLoad() {
    if (node)
        node->clearOption(kOptionFlag);
}

void defTower::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<cargoBuilding>(*this, archive, loading);
}

int defTower::update() {
    return buildingFrame::update(*this, kStates, kStateCount, buildingFrame::garrisonWork(*this));
}
