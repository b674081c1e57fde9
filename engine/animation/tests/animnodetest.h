// Helpers of the animated node types' tests: the recording render context as the active
// context with the clock at 0, a node's animator held at a chosen point of its cycle, and a
// node block written to a script and read back through the node factory.
#pragma once

#include "../../scenegraph/tests/framenodes.h"
#include "animtestutil.h"
#include "oxanimator.h"
#include "oxnode.h"
#include "oxscene.h"
#include "oxscript.h"

#include <memory>
#include <string>

namespace oxanimtest {

// Holds the animator at position t (0..1) of its cycle.
inline void holdAt(oxCAnimator& a, float t) {
    a.setDuration(1.0f);
    a.setMode(oxANIMATOR_ORIGIN);
    a.setPhase(t);
}

// The recording context open as the active context, with the animation clock at 0 before and
// after each test.
class DrawTest : public oxtest::ActiveContextTest {
  protected:
    void SetUp() override {
        oxCAnimator::setTime(0.0f, true);
        ActiveContextTest::SetUp();
    }
    void TearDown() override {
        ActiveContextTest::TearDown();
        oxCAnimator::setTime(0.0f, true);
    }
    // The render of a scene child, inside its saved state as the traversal does it.
    void draw(oxCNode* n) {
        rc->pushState(3);
        n->render(rc);
        rc->popState();
    }
};

// The script tests' folder, with the keyword header on the search path.
class ScriptTest : public AnimTest {
  protected:
    // Writes the node's block (and its children's) into the file; the scene names resources.
    bool writeNode(oxCNode* node, const char* file, bool binary, oxCScene* scene = nullptr);
    // Reads the first block of the file, which must open with the keyword, into a node of
    // the type made by the factory; null when reading fails (the script's error in error).
    std::unique_ptr<oxCNode> readNode(const char* file, oxNodeType type, int keyword,
                                      oxCScene* scene = nullptr, oxScriptError* error = nullptr);
    // Text, binary, then text again: the node read back from both forms, and whether the last
    // text equals the first.
    std::unique_ptr<oxCNode> roundTrip(oxCNode* node, oxNodeType type, int keyword,
                                       std::string* firstText = nullptr,
                                       std::string* lastText = nullptr, oxCScene* scene = nullptr);
};

} // namespace oxanimtest
