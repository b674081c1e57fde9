// Fake of the live-object handler and the world's per-game services (world/objecthandler.h)
// until the world objects land: calls go to the journal.
#include "world/objecthandler.h"

#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <string>

#include "oxlockstep.h"

jxCObjectHandler* theObjectHandler = nullptr;

jxCObjectHandler::jxCObjectHandler() = default;
jxCObjectHandler::~jxCObjectHandler() = default;

void jxCObjectHandler::update() {
    jxtest::note("jxCObjectHandler::update");
}

void jxCObjectHandler::deleteAll() {
    jxtest::note("jxCObjectHandler::deleteAll");
}

void resetObjectHandles() {
    jxtest::note("resetObjectHandles");
}

void setObjectNumberBase(int32_t owner, int32_t base) {
    jxtest::note("setObjectNumberBase " + std::to_string(owner) + "," + std::to_string(base));
}

void stopRouteWorker() {
    jxtest::note("waysmith::exit");
}

namespace {
jxtest::Reset registered("fakes::world::objecthandler", [] {
    delete theObjectHandler;
    theObjectHandler = nullptr;
});
} // namespace
