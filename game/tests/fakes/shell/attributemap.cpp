// Fake of the level attribute map (shell/attributemap.h) until it lands: the cells a test gave.
#include "shell/attributemap.h"

#include "tests/fakes/shell/control.h"

#include "oxlockstep.h"

attributeMap theAttributeMap;

namespace {

bool inside(int x, int z) {
    return x >= 0 && x < attributeMap::kMaxSide && z >= 0 && z < attributeMap::kMaxSide;
}

} // namespace

uint32_t attributeMap::getCell(int x, int z) {
    return inside(x, z) ? fakes::shell::state().attributeCells[size_t(x + kMaxSide * z)]
                        : 0x80000000u;
}

uint16_t attributeMap::getSecondary(int x, int z) {
    return inside(x, z) ? fakes::shell::state().attributeSecondary[size_t(x + kMaxSide * z)] : 0;
}

int attributeMap::getSide() {
    return fakes::shell::state().attributeSide;
}
