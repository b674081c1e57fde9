// Fuzz target of the level's zone list block: any bytes, read as the block after its symbol,
// end with an answer; the list keeps within its limits with every kept zone named, and what it
// holds comes back the same through the saved form.
#include "oxmap.h"
#include "oxscript.h"
#include "players/zones.h"
#include "poArchive.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/textstrings.h"
#include "tests/support/fuzzscript.h"
#include "tests/support/resets.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "oxlockstep.h"

namespace {

void checkList(const CZoneList& list) {
    if (list.getZoneCount() < 0 || list.getZoneCount() > CZoneList::kMaxZones ||
        list.getPositionCount() < 0 || list.getPositionCount() > CZoneList::kMaxPositions)
        abort();
    for (int32_t i = 0; i < list.getZoneCount(); ++i) {
        const CZone* zone = list.getZone(i);
        if (!zone || !zone->getName())
            abort();
        for (int edge = 0; edge < CZone::kBorderLines; ++edge) {
            const CZone::borderLine& line = zone->getBorder(edge);
            if (line.count < 2 || line.count > CZone::kMaxBorderVertices)
                abort();
        }
    }
    for (int32_t i = 0; i < list.getPositionCount(); ++i)
        if (!list.getPositionZone(i) || !list.getPositionZone(i)->getName())
            abort();
}

// The saved form gives back the same zones in the same order.
void checkSavedForm(CZoneList* list) {
    poCArchive out;
    out.openMemory();
    if (!out.serialize(list, false) || !out.close())
        abort();
    poCArchive in;
    if (!in.openMemory(out.getBytes().data(), out.getBytes().size()))
        abort();
    CZoneList* read = nullptr;
    if (!in.serialize(read, true) || !in.claim(read) || !in.close())
        abort();
    std::unique_ptr<CZoneList> copy(read);
    if (copy->getZoneCount() != list->getZoneCount() ||
        copy->getPositionCount() != list->getPositionCount())
        abort();
    // Bit for bit, so that a NaN read from the block compares too.
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int32_t i = 0; i < list->getZoneCount(); ++i) {
        const CZone* a = list->getZone(i);
        const CZone* b = copy->getZone(i);
        if (std::strcmp(a->getName(), b->getName()) != 0 || !same(a->getMinX(), b->getMinX()) ||
            !same(a->getMinZ(), b->getMinZ()) || !same(a->getSizeX(), b->getSizeX()) ||
            !same(a->getSizeZ(), b->getSizeZ()))
            abort();
    }
    for (int32_t i = 0; i < list->getPositionCount(); ++i) {
        const positionZone* a = list->getPositionZone(i);
        const positionZone* b = copy->getPositionZone(i);
        if (std::strcmp(a->getName(), b->getName()) != 0 || !same(a->getX(), b->getX()) ||
            !same(a->getZ(), b->getZ()))
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    static const bool ready = jxtest::FuzzScript::setUp("zone_fuzz", ".qlv");
    (void)ready;
    if (size > (1 << 15))
        return 0;
    jxtest::FuzzScript::write(input, size);

    // A small hilly map without a scene, once: zones get border lines but no markers.
    static const bool world = [] {
        jxtest::resetAll();
        static oxCMap map;
        map.setGridDim(64, false);
        for (int z = 0; z <= 64; ++z)
            for (int x = 0; x <= 64; ++x)
                map.setHeight(x, z, float((x * 7 + z * 13) % 11));
        static C3dEngine engine;
        engine.map = &map;
        the3dEngine = &engine;
        if (!theZoneList)
            theZoneList = new CZoneList(nullptr, 1);
        return true;
    }();
    (void)world;
    {
        oxCScript script;
        if (script.openRead(jxtest::FuzzScript::name(), true) && loadEditorSymbols() &&
            script.readTokenType() == oxTOKEN_SYMBOL && script.readSymbol() == 50)
            theZoneList->readScript(&script);
    }
    checkList(*theZoneList);
    checkSavedForm(theZoneList);
    theZoneList->clear();
    return 0;
}
