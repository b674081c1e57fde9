// Fake of the buildings' site operations (world/building.h) until the sites land: journaled.
#include "world/building.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"

#include <cstdio>

#include <string>

#include "oxlockstep.h"

// Records the site, footprint and manufacture calls made on buildings, without changing map or
// production. Entries made through a building start with its handle, so a test can tell which one
// was called. Only the space search gives an answer, and that comes from the shared world state.
bool building::findConstructionSpaceAroundBuilding(sob*, int32_t type, objpos& site, objpos& out,
                                                   float rotation) {
    char text[128];
    std::snprintf(text, sizeof text, "building::findConstructionSpaceAroundBuilding %d %g %g %g %g",
                  int(type), double(site.x), double(site.y), double(site.z), double(rotation));
    // Noted before the answer is chosen, so failed searches appear in the journal too. %g keeps
    // six significant digits, so 1234567 would read 1.23457e+06.
    jxtest::note(text);
    const auto& s = fakes::world::state();
    // On failure out keeps the caller's value; it is written only when a space is reported.
    if (!s.constructionSpaceFound)
        return false;
    out = objpos(s.constructionSpace[0], s.constructionSpace[1], s.constructionSpace[2]);
    return true;
}

void building::updateMapFootprint(bool mark, int type) {
    jxtest::note("building::updateMapFootprint " + std::to_string(handleRecord.handle) + " " +
                 (mark ? "mark" : "clear") + " " + std::to_string(type));
}

// ---- The manufacture's part of the buildings, until it lands ----
void building::processManufacture() {
    jxtest::note("building::processManufacture " + std::to_string(handleRecord.handle));
}

void building::executeManufactureOrder(const orderPacket& packet) {
    jxtest::note("building::executeManufactureOrder " + std::to_string(handleRecord.handle) + " " +
                 std::to_string(packet.type));
}

void building::cancelOneBuild(int type) {
    jxtest::note("building::cancelOneBuild " + std::to_string(handleRecord.handle) + " " +
                 std::to_string(type));
}

void buildClick(int kind, int type, commandObj* builder) {
    // A null builder is written as handle 0, so kind 1 and type 4 without a builder give
    // "buildClick 1 4 0".
    jxtest::note("buildClick " + std::to_string(kind) + " " + std::to_string(type) + " " +
                 std::to_string(builder ? builder->handleRecord.handle : 0));
}
