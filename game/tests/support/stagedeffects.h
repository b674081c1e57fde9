// The staged effect models in an engine's model database for a test's lifetime (a scene of the
// helper's own when the engine has none), and where a range ring was last placed.
#pragma once

#include "oxscene.h"

#include <string>

class C3dEngine;

namespace jxtest {

// Adds the folder to the engine's file search paths unless it is there already.
void addSearchPathOnce(const std::string& dir);

class stagedEffectModels {
  public:
    // The engine becomes the front end's (the3dEngine) while the helper lives.
    explicit stagedEffectModels(C3dEngine& engine);
    ~stagedEffectModels();
    stagedEffectModels(const stagedEffectModels&) = delete;
    stagedEffectModels& operator=(const stagedEffectModels&) = delete;

  private:
    C3dEngine& engine;
    C3dEngine* savedEngine;
    oxCScene* savedScene;
    oxCScene scene;
};

// A ring's centre and radius from two of its models half a turn apart; whether it is hidden.
struct placedRing {
    float x = 0.0f, z = 0.0f, radius = 0.0f;
    bool hidden = false;
};
// Set 0 is A (above the water), 1 is B; ring 0..2. All zero while the ring is empty.
placedRing placedRingOf(int set, int ring);

} // namespace jxtest
