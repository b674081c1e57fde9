// Fake of the minimap panel (ingame/minimapmenu.h): a finished band is journaled; the terrain
// image's offset is the control state's. It goes when "In-game III: the minimap and its panel,
// path markers, the in-game message boxes" lands.
#include "ingame/minimapmenu.h"

#include "tests/fakes/ingame/control.h"
#include "tests/support/journal.h"
#include "world/objpos.h"

#include "oxlockstep.h"

void minimapMenu::finishBand() {
    jxtest::note("minimapMenu::finishBand");
}

bool minimapMenu::hitTestMap(const objpos& point) {
    const fakes::ingame::State& s = fakes::ingame::state();
    if (!s.minimapPanel)
        return false;
    return point.x >= s.minimapScreenX + s.mapImageX && point.z >= s.minimapScreenY + s.mapImageY &&
           point.x < s.minimapScreenX + s.mapImageX + 123.0f &&
           point.z < s.minimapScreenY + s.mapImageY + 123.0f;
}

bool minimapMenu::getMapImageOffset(float& x, float& y) {
    const fakes::ingame::State& s = fakes::ingame::state();
    if (!s.minimapPanel)
        return false;
    x = s.mapImageX;
    y = s.mapImageY;
    return true;
}
