// Vehicle trails, the shared textures and the engine callbacks of the world. Declared here as
// far as the shell uses them; their code comes with the buildings and effects.
#pragma once

#include "buildings/sharedtextures.h"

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

