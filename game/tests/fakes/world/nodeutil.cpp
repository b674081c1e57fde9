// Fake of the node helpers (world/nodeutil.h) until the line-of-sight tests land: the line of
// sight, the found node and the splash texture are the test's; the shadow set-up, lights and the
// tree-wide option and alpha go to the journal.
#include "world/nodeutil.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

bool nodeUtil::hasLineOfSight(oxCNode* a, oxCNode* b, bool) {
    if (!a || !b)
        return true;
    const auto& test = fakes::world::state().lineOfSight;
    return test ? test(a, b) : true;
}

oxCNode* nodeUtil::findNode(oxCNode* root, const char* pattern) {
    jxtest::note(std::string("nodeUtil::findNode ") + (pattern ? pattern : ""));
    const auto& search = fakes::world::state().nodeSearch;
    if (search)
        return search(root, pattern);
    oxCNode* found = fakes::world::state().foundNode;
    return found ? found : root;
}

void nodeUtil::setShadowModes(oxCNode*, int mode, int) {
    jxtest::note("nodeUtil::setShadowModes " + std::to_string(mode));
}

void nodeUtil::enableLights(oxCNode*) {
    jxtest::note("nodeUtil::enableLights");
}

oxCTexture* nodeUtil::getSplashTexture() {
    jxtest::note("nodeUtil::getSplashTexture");
    return fakes::world::state().splashTexture;
}

void nodeUtil::clearTreeOption80000(oxCNode*) {
    jxtest::note("nodeUtil::clearTreeOption80000");
}

void nodeUtil::setTreeAlpha(oxCNode*, float alpha) {
    char text[64];
    std::snprintf(text, sizeof text, "nodeUtil::setTreeAlpha %g", double(alpha));
    jxtest::note(text);
}
