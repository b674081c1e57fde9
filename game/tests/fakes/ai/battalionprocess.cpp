// Fake of the battalion processing (declared in ai/battalion.h, with ai/battalionprocess.h)
// until Computer player AI II lands: the members to order are recorded, a flag grab is passed
// when the test says so, everything else does nothing; calls go to the journal.
#include "ai/battalionprocess.h"

#include "tests/fakes/ai/control.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

bool battalion::primaryProcess(const objpos&) {
    jxtest::note("battalion::primaryProcess " + std::to_string(battalionId));
    return false;
}

bool battalion::primaryProcess() {
    return primaryProcess(objpos());
}

bool battalion::getUnitsFromNullBattalion(int32_t, int32_t, objpos&) {
    return false;
}

bool battalion::chooseReccePoint(int32_t, const objpos&, bool) {
    return false;
}

void battalion::setReccePointNearBase(int32_t) {}

void battalion::orderMember(battalionObject* record) {
    const int32_t handle = record ? record->handle : 0;
    fakes::ai::state().orderedMembers.push_back(handle);
    jxtest::note("battalion::orderMember " + std::to_string(handle));
}

void battalion::regroup() {}

int32_t battalion::update() {
    jxtest::note("battalion::update " + std::to_string(battalionId));
    return 0;
}

bool battalion::attackNearestDefence(commandObj*, float) {
    return false;
}

void battalion::reinforceFromIdleUnits() {}

bool battalion::passFlagGrab() {
    jxtest::note("battalion::passFlagGrab");
    return fakes::ai::state().flagGrabPassed;
}

void battalion::endConstructTask(commandObj*, bool, bool) {}

void battalion::defendSweep() {}
