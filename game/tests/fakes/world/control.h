// Control of the world's fakes: the selection band, the free-spot search, the combat target,
// the cloak switch and the control groups until they land. Calls go to the journal.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>

class commandObj;
class sob;
class terrFlag;
class territory;

namespace fakes::world {

struct State {
    // findFreeSpaceAround: whether it finds a spot, and where.
    bool freeSpotFound = true;
    float freeSpot[3] = {};
    // What checkBuildingSite answers (journaled "checkBuildingSite <type> <allowed> <x> <z>
    // <forbidden>").
    bool siteAllowed = true;
    // What every combat component answers as its target.
    sob* combatTarget = nullptr;
    // The command objects whose cloaking field is switched on.
    std::set<const commandObj*> cloaked;
    // The numbered control group of each command object that belongs to one (findInGroup).
    std::map<const commandObj*, int32_t> groups;
    // The flags another unit is taking, where units approach them, and every flag's territory.
    std::set<const terrFlag*> busyFlags;
    float flagApproach[3] = {};
    territory* flagTerritory = nullptr;
    // What jxselect::updateState answers.
    int selectionCode = 1;
    // What commandObj::frameService answers.
    int frameServiceResult = 0;
};

State& state();
void reset();

} // namespace fakes::world
