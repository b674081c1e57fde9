// Control of the world's fakes: the combat target, the cloak switch and the node helpers until
// they land. Calls go to the journal.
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
};

State& state();
void reset();

} // namespace fakes::world
