// Fake of the minimap (ingame/minimap.h). It goes when "In-game III: the minimap and its panel,
// path markers, the in-game message boxes" lands.
#include "ingame/minimap.h"

#include "world/gameobject.h"
#include "world/objpos.h"

#include "tests/fakes/ingame/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <string>

#include "oxlockstep.h"

// Replaces the map's drawing and tracking with journal lines, a plain scaling to world coordinates
// and a screen position read from fakes::ingame::state(). Tests set the scale and position there
// beforehand, and read back the corners that setViewCorners stored. The reset renews that state
// together with the globals defined here.
minimap* theMinimap = nullptr;
bool minimap::hasRadar = false;
bool pointerOverMinimap = false;

minimap::minimap() = default;
minimap::~minimap() = default;

void minimap::handlePointer() {
    jxtest::note("minimap::handlePointer");
}

// A null object is noted with type -1, as in "minimap::updateObject -1 1".
void minimap::updateObject(game_object* object, int deleting) {
    jxtest::note("minimap::updateObject " + std::to_string(object ? object->objType : -1) + " " +
                 std::to_string(deleting));
}

void minimap::showTerritory(int32_t index, uint32_t colourWord) {
    jxtest::note("minimap::showTerritory " + std::to_string(index) + " " +
                 std::to_string(colourWord));
}

void minimap::update() {
    jxtest::note("minimap::update");
}

void minimap::setViewCorners(const oxCVector3d corners[8]) {
    jxtest::note("minimap::setViewCorners");
    for (int i = 0; i < 8; ++i)
        fakes::ingame::state().viewCorners[i] = corners[i];
    // The flag lets a test tell corners that were given as zeros from corners that were not given.
    fakes::ingame::state().viewCornersGiven = true;
}

void minimap::drawViewCone() {
    jxtest::note("minimap::drawViewCone");
}

void minimap::setupScale() {
    jxtest::note("minimap::setupScale");
}

// Converts in place and sets the height to zero. With 4 world units per pixel, (10, 5, 20) becomes
// (40, 0, 80).
void minimap::minimapToWorld(objpos& point) {
    const float k = fakes::ingame::state().minimapWorldPerPixel;
    point = objpos(point.x * k, 0.0f, point.z * k);
}

float minimap::getScreenX() const {
    return fakes::ingame::state().minimapScreenX;
}

float minimap::getScreenY() const {
    return 0.0f;
}

// Screen positions keep their vertical part in z, so this answers with minimapScreenY while
// getScreenY stays 0.
float minimap::getScreenZ() const {
    return fakes::ingame::state().minimapScreenY;
}

namespace fakes::ingame {

State& state() {
    static State s;
    return s;
}

void reset() {
    state() = State();
    theMinimap = nullptr;
    minimap::hasRadar = false;
    pointerOverMinimap = false;
}

namespace {
jxtest::Reset registered("fakes::ingame", reset);
} // namespace

} // namespace fakes::ingame
