// Fake of the level attribute map (shell/attributemap.h) until it lands: the cells and the
// secondary grid as plain arrays, the build steps journaled.
#include "shell/attributemap.h"

#include "tests/fakes/shell/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

attributeMap theAttributeMap;

namespace {

bool inside(int32_t x, int32_t z) {
    return x >= 0 && x < 256 && z >= 0 && z < 256;
}

} // namespace

bool attributeMap::buildFromTerrain() {
    jxtest::note("attributeMap::buildFromTerrain");
    return fakes::shell::attributes().buildSucceeds;
}

void attributeMap::buildZones() {
    jxtest::note("attributeMap::buildZones");
}

uint32_t attributeMap::setCell(int32_t x, int32_t z, uint32_t bits, uint32_t keep) {
    if (!inside(x, z))
        return 0;
    uint32_t& cell = fakes::shell::attributes().cells[z * 256 + x];
    cell = bits | (keep & cell);
    return cell;
}

uint32_t attributeMap::getCell(int32_t x, int32_t z) {
    return inside(x, z) ? fakes::shell::attributes().cells[z * 256 + x] : 0x80000000u;
}

void attributeMap::setSecondary(int32_t x, int32_t z, uint32_t bits, uint32_t keep) {
    if (!inside(x, z))
        return;
    uint16_t& word = fakes::shell::attributes().secondary[z * 256 + x];
    word = uint16_t(bits | (keep & word));
}

void attributeMap::pushAll() {
    jxtest::note("attributeMap::pushAll");
}

namespace fakes::shell {

AttributeState& attributes() {
    static AttributeState s;
    return s;
}

namespace {
jxtest::Reset registered("fakes::shell::attributes", [] {
    attributes() = AttributeState();
    theAttributeMap = attributeMap();
});
} // namespace

} // namespace fakes::shell
