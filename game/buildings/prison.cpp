// prison: the frame's construction, update and saved form; no fields of its own.
#include "buildings/prison.h"

#include "buildings/buildingcatalogue.h"
#include "buildings/buildingframe.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<prison> factory("prison");

} // namespace

// update hands this table over together with kStateCount, so a state added here needs the count
// raised too.
const commandObj::stateHandler prison::kStates[kStateCount] = {
    buildingFrame::kDyingEntry, buildingFrame::kDieEntry, buildingFrame::kUnloadEntry};

prison::prison(const objpos& at, player* newOwner) : cargoBuilding(kType, at, newOwner) {
    buildingFrame::startWork(*this, at, false);
    // Needs a catalogue row for kType, since the lookup's result is dereferenced at once.
    buildingFrame::setCapacities(*this, *findBuildingRow(kType));
}

// Only the cargoBuilding part goes into the archive; a field added to prison would have to be
// written here as well.
void prison::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<cargoBuilding>(*this, archive, loading);
}

int prison::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}

bool prison::canCarry(game_object* object) {
    return buildingFrame::isFriendlyRobot(*this, object);
}
