// Control of the world's fakes: the free-spot search, the combat target and the cloak switch
// until they land. Calls go to the journal.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>

class commandObj;
class sob;

namespace fakes::world {

struct State {
    // findFreeSpaceAround: whether it finds a spot, and where.
    bool freeSpotFound = true;
    float freeSpot[3] = {};
    // The search answers the position it was given instead.
    bool freeSpotKeepsPosition = false;
    // findSpaceAroundNode and building::findConstructionSpaceAroundBuilding: whether they find
    // a place, and where (journaled with the position they were given).
    bool nodeSpaceFound = true;
    float nodeSpace[3] = {};
    bool constructionSpaceFound = true;
    float constructionSpace[3] = {};
    // What checkBuildingSite answers (journaled "checkBuildingSite <type> <allowed> <x> <z>
    // <forbidden>").
    bool siteAllowed = true;
    // The command objects whose cloaking field is switched on.
    std::set<const commandObj*> cloaked;

    // ---- What the combat component's neighbours answer ----
    // carrierCanAttack: its answer (journaled "carrierCanAttack <carrier> <target>").
    bool carrierAnswer = false;
};

State& state();
void reset();

} // namespace fakes::world
