// Fake of the route requests, the route lock (world/apath.h) and the route worker's stop
// (world/objecthandler.h) until they land.
#include "world/apath.h"
#include "world/objecthandler.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"

#include "oxlockstep.h"

void apath::discard() {
    jxtest::note("apath::discard");
}

bool apath::isReady() {
    return fakes::world::state().pathsReady;
}

void apath::cancel(apath* path) {
    jxtest::note(path ? "apath::cancel" : "apath::cancel null");
}

void lockRouteQueue() {
    jxtest::note("lockRouteQueue");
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
