// The layout record and its saved form.
#include "gui/dinfo.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {
poNDynCreate::factory<dInfo> dInfoFactory("dInfo");
} // namespace

dInfo::dInfo() {
    poCArchive::poErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
}

// Delegates with all six sub-area numbers at 0, so the rule about the period stays in the full
// constructor alone.
dInfo::dInfo(float x, float y, float w, float h, int16_t componantId, uint8_t flags, int64_t period)
    : dInfo(x, y, w, h, componantId, 0, 0, 0, 0, 0, 0, flags, period) {}

// The y and the height go in as the third argument of objpos and objsize; the middle one stays 0.
dInfo::dInfo(float x, float y, float w, float h, int16_t componantId, float xA, float yA, float xB,
             float yB, float wP, float hP, uint8_t flags, int64_t period)
    : position(x, 0, y), size(w, 0, h), componantId(componantId), partPositionA(xA, 0, yA),
      partPositionB(xB, 0, yB), partSize(wP, 0, hP), flags(flags) {
    if (period != 0)
        timer.start(period);
}

// One list serves both loading and saving, so its order is the saved layout: moving or dropping a
// line would misread existing archives.
void dInfo::serialize(poCArchive& archive, bool loading) {
    archive.serialize(position, loading);
    archive.serialize(size, loading);
    archive.serialize(componantId, loading);
    archive.serialize(partPositionA, loading);
    archive.serialize(partPositionB, loading);
    archive.serialize(partSize, loading);
    archive.serialize(flags, loading);
    archive.serialize(timer, loading);
}
