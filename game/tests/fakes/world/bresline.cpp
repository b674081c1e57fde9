// Fake of the line stepper (world/bresline.h) until it lands: a line is saved and stands still.
#include "world/bresline.h"

#include "poArchive.h"

#include "oxlockstep.h"

void bresline::serialize(poCArchive& archive, bool loading) {
    archive.serialize(moving, loading);
}

void bresline::start(const objpos&, const objpos&, float, bool) {}

objpos& bresline::advanceByTime(objpos& out) {
    out = current;
    return out;
}

int bresline::getDirectionByte() {
    return 0;
}
