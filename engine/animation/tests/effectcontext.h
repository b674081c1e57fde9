// The fixture of the effect nodes' drawing tests: the animation tests' folder and clock, with
// the recording context loaded as the active driver's context, open in virtual 640 x 480 units
// and the viewport "camera" selected (the eye at the origin looking along +z), clipping on.
// And the round trip of one node block through a script file of either form.
#pragma once

#include "activecontext.h"
#include "animtestutil.h"
#include "oxnode.h"
#include "oxscene.h"
#include "recordingcontext.h"
#include "recordingviewport.h"

#include <memory>

namespace oxanimtest {

class EffectContextTest : public AnimTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The render of a scene child, inside its saved state as the traversal does it.
    void draw(oxCNode* node);

    std::unique_ptr<oxtest::ActiveContext> active;
    oxtest::RecordingContext* rc = nullptr;
    oxtest::RecordingViewport* viewport = nullptr;
};

// Writes the node's block (keyword and block, then its children) into a script of the form,
// reads it back into a node of the same type made by createNode under `into`, and answers that
// node (null when anything failed; the failure is reported).
oxCNode* roundTrip(oxCNode* node, oxCScene& from, oxCScene& into, bool binary);

} // namespace oxanimtest
