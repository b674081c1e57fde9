// Fake of the level attribute map (shell/attributemap.h) until it lands: the cells a test gave
// (or the loader set), the build steps journaled.
#include "shell/attributemap.h"

#include "tests/fakes/shell/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

// Serves the map's cells and their 16-bit secondary words from the shell's control state, so the
// map object itself holds none of them. Building and pushing only leave journal lines.
attributeMap theAttributeMap;

namespace {

bool inside(int x, int z) {
    return x >= 0 && x < attributeMap::kMaxSide && z >= 0 && z < attributeMap::kMaxSide;
}

size_t at(int x, int z) {
    // Cells lie row by row along x; callers check inside first, as a negative x could land in
    // another row.
    return size_t(x + attributeMap::kMaxSide * z);
}

} // namespace

bool attributeMap::buildFromTerrain() {
    jxtest::note("attributeMap::buildFromTerrain");
    return fakes::shell::state().attributeBuildSucceeds;
}

void attributeMap::buildZones() {
    jxtest::note("attributeMap::buildZones");
}

uint32_t attributeMap::setCell(int32_t x, int32_t z, uint32_t bits, uint32_t keep) {
    if (!inside(x, z))
        return 0;
    uint32_t& cell = fakes::shell::state().attributeCells[at(x, z)];
    // Old bits survive only where keep has them: a cell of 0x0F with bits 0x10 and keep 0x03
    // becomes 0x13.
    cell = bits | (keep & cell);
    return cell;
}

uint32_t attributeMap::getCell(int x, int z) {
    // Outside the map the answer is the top bit alone, unlike the 0 that setCell returns there.
    return inside(x, z) ? fakes::shell::state().attributeCells[at(x, z)] : 0x80000000u;
}

void attributeMap::setSecondary(int32_t x, int32_t z, uint32_t bits, uint32_t keep) {
    if (!inside(x, z))
        return;
    uint16_t& word = fakes::shell::state().attributeSecondary[at(x, z)];
    // Merged in 32 bits, then cut to the low 16, so bits of 0x10001 store 1.
    word = uint16_t(bits | (keep & word));
}

uint16_t attributeMap::getSecondary(int x, int z) {
    return inside(x, z) ? fakes::shell::state().attributeSecondary[at(x, z)] : 0;
}

int attributeMap::getSide() {
    return fakes::shell::state().attributeSide;
}

void attributeMap::pushAll() {
    jxtest::note("attributeMap::pushAll");
}

namespace {
jxtest::Reset registered("fakes::shell::attributeMap", [] { theAttributeMap = attributeMap(); });
} // namespace
