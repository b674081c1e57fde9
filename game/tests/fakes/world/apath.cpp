// Fake of the route requests, the route lock (world/apath.h) and the route worker's stop
// (world/objecthandler.h) until they land.
#include "world/apath.h"
#include "world/objecthandler.h"

#include "players/multorder.h"

#include <cstdio>

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"

#include "oxlockstep.h"

// Stands in for route requests by noting calls in the journal and taking its answers from the
// shared world state. No route is computed and no request is kept here. The two queue lock
// functions also call an optional test hook, which lets a test act at the moment the lock is taken
// or given up.
void apath::discard() {
    jxtest::note("apath::discard");
}

bool apath::isReady() {
    return fakes::world::state().pathsReady;
}

void apath::cancel(apath* path) {
    jxtest::note(path ? "apath::cancel" : "apath::cancel null");
}

apath* apath::findByReport(const pathFoundReport& r) {
    char text[192];
    std::snprintf(text, sizeof text, "apath::findByReport %d %g %g %g %g %g %g %d %d %d",
                  int(r.request), double(r.start[0]), double(r.start[1]), double(r.start[2]),
                  double(r.destination[0]), double(r.destination[1]), double(r.destination[2]),
                  int(r.requestFrame), int(r.parameters[0]), int(r.parameters[1]));
    jxtest::note(text);
    // The answer does not depend on the report: whatever request the test set is returned, so only
    // the journal line shows which report was asked about.
    return fakes::world::state().reportedRequest;
}

void apath::setReport(int32_t sender, int32_t doneFrame, uint8_t stateBits, uint32_t routeCrc) {
    char text[96];
    std::snprintf(text, sizeof text, "apath::setReport %d %d %d %08x", int(sender), int(doneFrame),
                  int(stateBits), unsigned(routeCrc));
    jxtest::note(text);
}

void lockRouteQueue() {
    jxtest::note("lockRouteQueue");
    // The hook runs after the lock note and, on unlocking, before the unlock note, so anything it
    // journals lands between the two.
    if (fakes::world::state().onRouteLock)
        fakes::world::state().onRouteLock(true);
}

void unlockRouteQueue() {
    if (fakes::world::state().onRouteLock)
        fakes::world::state().onRouteLock(false);
    jxtest::note("unlockRouteQueue");
}

void stopRouteWorker() {
    jxtest::note("waysmith::exit");
}
