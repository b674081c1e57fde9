// Fake of the computer players' AI (ai/aimanagers.h): calls go to the journal with the owner's
// colour index. It goes when "Computer player AI I: the manager framework, battalions, the resource
// tables and resource manager, the upgrade managers" lands, whose later managers' calls move to
// fakes named after their own sources.
#include "ai/aimanagers.h"
#include "ai/recon.h"

#include "players/player.h"
#include "tests/fakes/ai/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"
#include "world/cargovehicle.h"
#include "world/objpos.h"
#include "world/sob.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

// Stands in for the computer players' managers. Calls that would change something mostly just
// leave a line in the journal, often with the owner's colour index, while queries are answered
// from the one State object that tests fill in through fakes::ai::state(). Managers that callers
// look up are function-local statics, and State decides whether the caller gets the pointer or
// null. A test therefore sets State first, runs the game code, then reads the journal; reset()
// puts State and the two frame globals back.
int32_t aiFrameCounter = 0;
int32_t aiFrameCompanion = 0;

namespace {
// A null player is written as -1, so entries for a manager without an owner can still be told
// apart.
std::string colourOf(const player* p) {
    return std::to_string(p ? p->getColourIndex() : -1);
}
} // namespace

// The owner is kept because later calls such as process() and resetTable() take no player. They
// read the colour index from owner_ at the time of the call, so the player must still exist then.
aiResourceManager::aiResourceManager(player* owner) {
    owner_ = owner;
    jxtest::note("aiResourceManager::aiResourceManager " + colourOf(owner));
}

aiResourceManager::~aiResourceManager() = default;

void aiResourceManager::cancelBuildRequest(int32_t table, int32_t request) {
    jxtest::note("aiResourceManager::cancelBuildRequest " + std::to_string(table) + " " +
                 std::to_string(request));
}

void aiResourceManager::resetTable() {
    jxtest::note("aiResourceManager::resetTable " + colourOf(owner_));
}

void aiResourceManager::process() {
    jxtest::note("aiResourceManager::process " + colourOf(owner_));
}

// One answer serves all flags and owners, and the question leaves no journal entry.
bool aiResourceManager::isFlagCaptureRequested(terrFlag*) {
    return fakes::ai::state().flagCaptureRequested;
}

void aiResourceManager::cancelFlagCapture(terrFlag*) {
    jxtest::note("aiResourceManager::cancelFlagCapture " + colourOf(owner_));
}

void aiResourceManager::noteUnitLost() {
    jxtest::note("aiResourceManager::noteUnitLost " + colourOf(owner_));
}

void aiResourceManager::flagUpgradeDone(terrFlag*) {
    jxtest::note("aiResourceManager::flagUpgradeDone " + colourOf(owner_));
}

aiBoltOnManagerManager::aiBoltOnManagerManager() = default;
aiBoltOnManagerManager::~aiBoltOnManagerManager() = default;

// Only the type reaches the journal, so two calls that differ in the other arguments look the same
// there.
void aiBoltOnManagerManager::addBoltOn(int32_t type, int32_t, int32_t) {
    jxtest::note("aiBoltOnManagerManager::addBoltOn " + std::to_string(type));
}

// The three numbers are joined by commas, not spaces: type 3, index 0, value 7 ends the entry with
// "3,0,7".
void aiBoltOnManagerManager::setParameter(int32_t type, int32_t index, int32_t value) {
    jxtest::note("aiBoltOnManagerManager::setParameter " + std::to_string(type) + "," +
                 std::to_string(index) + "," + std::to_string(value));
}

void aiBoltOnManagerManager::process(player* owner) {
    jxtest::note("aiBoltOnManagerManager::process " + colourOf(owner));
}

void aiRequestManager::process() {
    jxtest::note("aiRequestManager::process");
}

void aiActionEngine::process() {
    jxtest::note("aiActionEngine::process");
}

nullBattalion::nullBattalion(player* owner) {
    jxtest::note("nullBattalion::nullBattalion " + colourOf(owner));
}

nullBattalion::~nullBattalion() = default;

void buildEffectivenessMatrix() {
    jxtest::note("buildEffectivenessMatrix");
}

// %g drops trailing zeros and keeps six significant digits, so x 12.5 and z 100.0 are written as
// "getSelectionThreatRatio 12.5 100". The position has no effect on the ratio returned.
float getSelectionThreatRatio(const objpos& position) {
    char text[64];
    std::snprintf(text, sizeof text, "getSelectionThreatRatio %g %g", double(position.x),
                  double(position.z));
    jxtest::note(text);
    return fakes::ai::state().threatRatio;
}

namespace fakes::ai {

// The static is built on the first call, so start-up code in other sources can use it whatever the
// initialisation order. The reference lets a test's writes reach the fakes directly.
State& state() {
    static State s;
    return s;
}

void reset() {
    // Assigning a fresh State brings back all its defaults at once; the frame globals live outside
    // it and need their own lines.
    state() = State();
    aiFrameCounter = 0;
    aiFrameCompanion = 0;
}

namespace {
// Constructing this object at start-up is what hands reset to the test support; nothing in this
// source calls it directly.
jxtest::Reset registered("fakes::ai", reset);
} // namespace

} // namespace fakes::ai

void removeFromTransportRequests(player*, int32_t handle) {
    jxtest::note("removeFromTransportRequests " + std::to_string(handle));
}

void aiTransportManager::removePassenger(int32_t handle) {
    jxtest::note("aiTransportManager::removePassenger " + std::to_string(handle));
}

// The request is not stored: the entry gives the unit, then x and z of the start, then of the
// goal. Unit 7 from (10, 20) to (30.5, 40) ends in "7 10 20 30.5 40".
bool aiTransportManager::requestTransport(uint32_t unit, const objpos& from, const objpos& to) {
    char text[160];
    std::snprintf(text, sizeof text, "aiTransportManager::requestTransport %u %g %g %g %g", unit,
                  double(from.x), double(from.z), double(to.x), double(to.z));
    jxtest::note(text);
    return fakes::ai::state().transportAccepted;
}

// The destination comes first in the entry, then the two handles, with 0 for a null unit or
// target.
bool aiTransportManager::tryTeleport(const objpos& destination, sob* unit, sob* target) {
    char text[160];
    std::snprintf(text, sizeof text, "aiTransportManager::tryTeleport %g %g %d %d",
                  double(destination.x), double(destination.z),
                  unit ? int(unit->handleRecord.handle) : 0,
                  target ? int(target->handleRecord.handle) : 0);
    jxtest::note(text);
    return fakes::ai::state().teleportAccepted;
}

void aiTransportManager::vehicleAwaitingAllClear(int32_t handle) {
    jxtest::note("aiTransportManager::vehicleAwaitingAllClear " + std::to_string(handle));
}

void aiTransportManager::vehicleDestroyed(cargoVehicle* vehicle) {
    jxtest::note("aiTransportManager::vehicleDestroyed " +
                 std::to_string(vehicle ? vehicle->handleRecord.handle : 0));
}

// Players listed in transportOwners all get the same manager, so its entries don't show whose it
// was. A null owner gets null before the set is searched. The object is static, so callers must
// not delete it.
aiTransportManager* findTransportManager(player* owner) {
    static aiTransportManager manager;
    return owner && fakes::ai::state().transportOwners.count(owner) ? &manager : nullptr;
}

// The flag decides for all players at once. Turning it off changes later answers only; a pointer
// handed out earlier stays valid.
aiReconManager* aiBoltOnManagerManager::getReconManager() {
    static aiReconManager shared;
    return fakes::ai::state().reconManager ? &shared : nullptr;
}

aiSkirmishManager* aiBoltOnManagerManager::getSkirmishManager() {
    static aiSkirmishManager shared;
    return fakes::ai::state().skirmishManager ? &shared : nullptr;
}

void aiSkirmishManager::reportAttack(const objpos& where, int32_t alert) {
    char text[96];
    std::snprintf(text, sizeof text, "aiSkirmishManager::reportAttack %g %g %d", double(where.x),
                  double(where.z), int(alert));
    jxtest::note(text);
}

// ---- Used by the buildings ----
bool aiResourceManager::factoryAvailable(int32_t buildingClass) {
    jxtest::note("aiResourceManager::factoryAvailable " + colourOf(owner_) + " " +
                 std::to_string(buildingClass));
    return fakes::ai::state().noFactoryLeft;
}

void aiResourceManager::clearUnitsWaiting(int32_t techLevel) {
    jxtest::note("aiResourceManager::clearUnitsWaiting " + colourOf(owner_) + " " +
                 std::to_string(techLevel));
}

void aiResourceManager::upgradeDone(int32_t type) {
    jxtest::note("aiResourceManager::upgradeDone " + colourOf(owner_) + " " + std::to_string(type));
}

void aiResourceManager::refreshTables() {
    jxtest::note("aiResourceManager::refreshTables " + colourOf(owner_));
}

void aiResourceManager::unitBuilt(int32_t type) {
    jxtest::note("aiResourceManager::unitBuilt " + colourOf(owner_) + " " + std::to_string(type));
}

// A type the test has not listed counts as a neutral 1.0: with only type 5 set to 0.5, type 5
// gives 0.5 and type 6 gives 1.0. find() is used so that asking adds no entry.
float getTypeEffectivenessAverage(int32_t type) {
    const auto& table = fakes::ai::state().effectiveness;
    const auto found = table.find(type);
    return found == table.end() ? 1.0f : found->second;
}
