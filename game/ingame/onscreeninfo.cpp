// The command objects' on-screen record in the archive, the charge marker request and the
// scripts' tenths reader.
#include "ingame/onscreeninfo.h"

#include "ingame/overlayshape.h"
#include "poArchive.h"
#include "shell/fence.h"
#include "world/comandob.h"

#include <cmath>
#include <cstdio>

#include "oxlockstep.h"

namespace {

constexpr int32_t kChargeBitmap = 32829;
constexpr int16_t kChargeLayer = 5;

} // namespace

uint8_t cOnScreenInfo::switches[3] = {1, 1, 1};

cOnScreenInfo::cOnScreenInfo() = default;

cOnScreenInfo::~cOnScreenInfo() {
    delete reference;
}

void cOnScreenInfo::serialize(poCArchive& archive, bool loading) {
    if (archive._isFirstSerialize("cOnScreenInfo"))
        archive.serialize(switches, sizeof(uint8_t), 3, loading);
    archive.serialize(values, sizeof(float), 6, loading);
    poCPersistence* read = loading ? nullptr : reference;
    archive.serialize(read, loading);
    if (loading && read) {
        // Nothing ever sets the reference: a saved game that holds one is not ours.
        archive.fail("cOnScreenInfo: a reference where none is kept");
    }
}

void cOnScreenInfo::showCharges(commandObj& object) {
    rect r;
    object.getScreenRect(r);
    overlayShape marker;
    marker.bitmap = kChargeBitmap;
    fence::addShape(objpos(float(r.x - 1), 0.0f, float(r.y - 1)), 4, marker, kChargeLayer, false);
}

float parseFloatTenths(const char* text) {
    float value = 0.0f;
    if (!text || std::sscanf(text, "%f", &value) != 1 || !std::isfinite(value))
        return 0.0f;
    return std::floor(value * 10.0f + 0.5f) / 10.0f;
}
