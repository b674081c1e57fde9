// Control of the world's fakes: the free-spot search, the combat target, the cloak switch and
// the node helpers until they land. Calls go to the
// journal.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>

class commandObj;
class oxCNode;
class oxCTexture;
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
    // nodeUtil::hasLineOfSight: the test's answer for two nodes (free when unset).
    std::function<bool(oxCNode*, oxCNode*)> lineOfSight;
    // nodeUtil::findNode: the node it answers (the root when null).
    oxCNode* foundNode = nullptr;
    // nodeUtil::findNode: the test's search, when set (before foundNode).
    std::function<oxCNode*(oxCNode* root, const char* pattern)> nodeSearch;
    // What nodeUtil::getSplashTexture answers.
    oxCTexture* splashTexture = nullptr;

    // ---- What the combat component's neighbours answer ----
    // carrierCanAttack: its answer (journaled "carrierCanAttack <carrier> <target>").
    bool carrierAnswer = false;

    // ---- What a unit's damage reactions answer ----
    // sob::abandonPath: whether the finished path is let go of (journaled "sob::abandonPath
    // <handle>").
    bool abandonPathAgrees = false;
};

State& state();
void reset();

} // namespace fakes::world
