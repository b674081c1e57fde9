// Vehicle trails, the shared textures and the engine callbacks of the world. Declared here as
// far as the shell uses them; their code comes with the buildings and effects.
#pragma once

#include "oxanimator.h"
#include "oxnode.h"
#include "oxvector.h"

class oxCScene;
class oxCTexture;

class nodeCallback {
  public:
    static void onRenderInfo(oxCNode* node, oxNodeRenderInfo& info);
    static void onAnimatorEvent(oxAnimatorMessage message, uint32_t animData);
    static void onSplash(oxCVector3d position);
};

// Fills the shared texture table from the scene's textures, once (until the next reset).
void loadSharedTextures(oxCScene* scene);
// The shared texture table (indices 0..15); no bounds check.
oxCTexture* getSharedTexture(int index);
// Empties the shared texture table and forgets the trail textures (scene clean-up).
void resetTrailTextures();
