// Fake of the secondary camera view (shell/cammap.h) until it lands: its calls noted in the
// journal.
#include "shell/cammap.h"

#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

cam_map::cam_map(int x, int y, int width, int height, oxCNode*, const char*, bool, bool) {
    jxtest::note("cam_map::cam_map " + std::to_string(x) + "," + std::to_string(y) + "," +
                 std::to_string(width) + "," + std::to_string(height));
}

cam_map::~cam_map() {
    jxtest::note("cam_map::~cam_map");
}

void cam_map::setPosition(int x, int y) {
    jxtest::note("cam_map::setPosition " + std::to_string(x) + "," + std::to_string(y));
}

void cam_map::setSize(int width, int height) {
    jxtest::note("cam_map::setSize " + std::to_string(width) + "," + std::to_string(height));
}

void cam_map::render(oxCRenderContext*) {
    jxtest::note("cam_map::render");
}
