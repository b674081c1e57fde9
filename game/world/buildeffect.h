// buildEffect: the visual of a structure under construction. The real model is cut away above a
// rising clipping plane while a wire-frame copy, cut by a second plane, runs ahead of it and a
// spark model dances on the cut. It changes scene nodes only and is never saved.
#pragma once

#include "oxmaterial.h"
#include "oxvector.h"

#include <cstdint>

class oxCNode;

class buildEffect {
  public:
    // Builds the effect over the model (which stays the building's).
    explicit buildEffect(oxCNode* model);
    // Progress 0..1 of the construction, once per frame.
    void setProgress(float progress);
    // Takes the effect apart; the owner calls it before deleting the effect.
    void destroy();

    oxCVector3d planeNormal;
    oxCNode* model = nullptr;
    oxCNode* copy = nullptr;
    oxCMaterial wireMaterial;
    int32_t axis = 0;
    oxCNode* ownerPlane = nullptr;
    oxCNode* copyPlane = nullptr;
    oxCNode* effectModel = nullptr;
    float extent = 0.0f;
    float baseOffset = 0.0f;
    float lastProgress = 0.0f;
};
