// Fake of the request manager (ai/requestmanager.h) until Computer player AI II lands: it makes
// the player's action engine, and records every request it is given (and journals it); the
// control state of the AI's fakes lives here.
#include "ai/requestmanager.h"

#include "ai/actionengine.h"
#include "players/player.h"
#include "tests/fakes/ai/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"
#include "world/objpos.h"

#include <cstdio>
#include <map>
#include <string>

#include "oxlockstep.h"

namespace {

// The owners by manager (the class has no field for it yet).
std::map<const aiRequestManager*, player*>& owners() {
    // Keyed by the manager's address, so an entry is only meaningful while that manager lives.
    static std::map<const aiRequestManager*, player*> table;
    return table;
}

// The queue methods all end here. The request comes by value, so the owner can be filled in before
// it is stored in State and journaled. The entry lists owner, kind, context, type, unit, x, z,
// target and persistent, in that order.
aiRequestPacket* record(const aiRequestManager* manager, fakes::ai::queuedRequest r,
                        const char* name) {
    // An unlisted manager gets a null entry from operator[], which numberOf() turns into -1.
    r.owner = fakes::ai::numberOf(owners()[manager]);
    fakes::ai::state().requests.push_back(r);
    char text[200];
    std::snprintf(text, sizeof text, "aiRequestManager::%s %d %d %d %d %u %g %g %u %d", name,
                  int(r.owner), int(r.kind), int(r.context), int(r.type), unsigned(r.unit),
                  double(r.position.x), double(r.position.z), unsigned(r.target),
                  int(r.persistent));
    jxtest::note(text);
    // No packet is ever made, so callers of the queue methods get null even though the request was
    // recorded.
    return nullptr;
}

} // namespace

// The action engine is made only if the player has none, so a second manager for the same player
// keeps the existing one. The destructor here removes the table entry but leaves the engine alone.
aiRequestManager::aiRequestManager(player* owner) {
    owners()[this] = owner;
    if (owner && !owner->getActionEngine())
        owner->setActionEngine(new aiActionEngine(owner));
}

aiRequestManager::~aiRequestManager() {
    owners().erase(this);
}

void aiRequestManager::process() {
    jxtest::note("aiRequestManager::process " +
                 std::to_string(fakes::ai::numberOf(owners()[this])));
}

// Fields without a matching argument keep what queuedRequest starts them with, yet they still
// appear in the journal entry.
aiRequestPacket* aiRequestManager::queueRequest(int32_t kind, int32_t context, int32_t type) {
    fakes::ai::queuedRequest r;
    r.kind = kind;
    r.context = context;
    r.type = type;
    return record(this, r, "queueRequest");
}

aiRequestPacket* aiRequestManager::queueRequestAtUnit(int32_t kind, int32_t context, int32_t type,
                                                      uint32_t unit) {
    fakes::ai::queuedRequest r;
    r.kind = kind;
    r.context = context;
    r.type = type;
    r.unit = unit;
    return record(this, r, "queueRequestAtUnit");
}

// The territory is missing from the journal text; a test has to read it from State's requests.
aiRequestPacket* aiRequestManager::queueRequestInTerritory(int32_t kind, int32_t context,
                                                           int32_t type, territory* where) {
    fakes::ai::queuedRequest r;
    r.kind = kind;
    r.context = context;
    r.type = type;
    r.where = where;
    return record(this, r, "queueRequestInTerritory");
}

aiRequestPacket* aiRequestManager::queueRequestAtPosition(int32_t kind, int32_t context,
                                                          int32_t type, const objpos& position) {
    fakes::ai::queuedRequest r;
    r.kind = kind;
    r.context = context;
    r.type = type;
    r.position = position;
    return record(this, r, "queueRequestAtPosition");
}

// This form takes no type, so the type in the entry is the one queuedRequest starts with.
aiRequestPacket* aiRequestManager::queueTargetRequest(int32_t kind, int32_t context,
                                                      uint32_t target, int32_t persistent) {
    fakes::ai::queuedRequest r;
    r.kind = kind;
    r.context = context;
    r.target = target;
    r.persistent = persistent;
    return record(this, r, "queueTargetRequest");
}

namespace fakes::ai {

State& state() {
    static State s;
    return s;
}

// Clears the recorded requests and the test's answers but not the owner table, so managers that
// outlive a reset keep their player.
void reset() {
    state() = State();
}

// Gives -1 for a null player; the owner fields and entries rely on this when a manager has no
// owner.
int32_t numberOf(const player* p) {
    return p ? p->getPlayerNumber() : -1;
}

namespace {
jxtest::Reset registered("fakes::ai", reset);
} // namespace

} // namespace fakes::ai
