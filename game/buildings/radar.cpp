// radar: the frame, its field's radius and its owner's recon manager.
#include "buildings/radar.h"

#include "ai/aimanagers.h"
#include "ai/recon.h"
#include "buildings/buildingframe.h"
#include "catalogue/objinfo.h"
#include "players/player.h"
#include "world/cloak.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<radar> factory("radar");

// Gives null when the player, its bolt-ons or the recon manager is absent, so callers test the
// result before reporting to it.
aiReconManager* reconOf(player* p) {
    aiBoltOnManagerManager* boltOns = p ? p->getBoltOns() : nullptr;
    return boltOns ? boltOns->getReconManager() : nullptr;
}

} // namespace

const commandObj::stateHandler radar::kStates[kStateCount] = {
    buildingFrame::kDyingEntry, buildingFrame::kDieEntry, buildingFrame::kBuildEntry};

radar::radar(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    buildingFrame::startWork(*this, at);
    // The field reaches as far as the type's visibleRange, or 0 when the object has no info.
    // Without a cloak record this setup is skipped.
    if (cloakRecord) {
        cloakRecord->radius = info ? info->visibleRange : 0.0f;
        cloakRecord->active = cloakRecord->revealsEnemies = true;
    }
    radarData = 0;
    // Reported under the same handle the destructor passes to radarDestroyed. The default
    // constructor, kept for the archive, makes no such report.
    if (aiReconManager* recon = reconOf(owner))
        recon->radarBuilt(handleRecord.handle, position);
}

radar::~radar() {
    if (dyn)
        return;
    // This body runs before the base destructors, so owner and handleRecord can still be read
    // here.
    if (aiReconManager* recon = reconOf(owner))
        recon->radarDestroyed(handleRecord.handle);
}

void radar::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        building::serialize(archive, loading);
    archive.serialize(radarData, loading);
}

int radar::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}

void radar::panelOrder(int kind, int code, int arg, bool alt, int index) {
    commandObj::panelOrder(kind, code, arg, alt, index);
}
