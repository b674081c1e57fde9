// Vehicle trails, the aircraft's force fields, the shared textures (buildings/sharedtextures.h)
// and the engine callbacks of the world: a drawn object's screen place, the end of a play-once
// animation and a splash.
#pragma once

#include "buildings/sharedtextures.h"

#include "oxanimator.h"
#include "oxnode.h"
#include "oxvector.h"

#include <cstdint>

class nodeCallback {
  public:
    virtual ~nodeCallback();

    // A node with a world object's link record in user word 0 (and no other) takes its screen
    // place; an object picked there lets a bridge segment set its index and link.
    static void onRenderInfo(oxCNode* node, oxNodeRenderInfo& info);
    // The engine passes the animator's 32-bit word: the id watchAnimation gave the node.
    static void onAnimatorEvent(oxAnimatorMessage message, uint32_t animData);
    static void onSplash(oxCVector3d position);

    // Gives the node's animator an id the animator callback resolves to the node; 0 when the
    // node has no animator. A node returned to the model database is forgotten (forgetTree).
    static uint32_t watchAnimation(oxCNode* node);
    // The node an id stands for; null for an unknown or forgotten id.
    static oxCNode* watchedNode(uint32_t id);
    // Forgets every watched node of the subtree (before it goes back to the database).
    static void forgetTree(oxCNode* root);
    // Forgets every watched node (scene clean-up).
    static void forgetAll();
};

// ---- Used by the settings ----
// The force-field effect of every aircraft on or off (the graphics detail switch): the switch is
// kept for aircraft made later, and in a running or paused game each air unit gets its force
// node, or loses it.
void addAirUnitForces();
void removeAirUnitForces();
// ---- End of the settings ----
// The switch: an air unit made while it is on takes its force node at once.
bool airUnitForcesOn();
// Gives the model its force node (effect 343, strength 2, range 8) unless it has one; the node.
oxCNode* addAirUnitForce(oxCNode* model);
