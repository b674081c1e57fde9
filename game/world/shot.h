// shot: a projectile in flight. Declared here as far as the shell uses it; its code comes with
// the world objects.
#pragma once

#include "oxnode.h"

#include <cstdint>

class commandObj;
class game_object;
class objpos;
class shot;

// The engine's node collision callback of the game: a shot touching what it hits, a unit
// touching a pickup. The message is not used; a is the moving node, b the node it touched.
void shotCollisionHandler(oxNodeCollisionMessage message, oxCNode* a, oxCNode* b);

// ---- Used by the command objects' charges ----
// A blast of damage around the centre: radius r within the limits upper and lower, damage d;
// the spared object (may be null) takes none. The shot may be null.
void applySplashDamage(shot* source, game_object* spared, const objpos& centre, float r,
                       float upper, float lower, float d);

// ---- Used by the combat component and the turrets ----
// The shot-path test: the aim point (in: the target's position) becomes the lead point against a
// moving target when the shooter's weapon leads; heading gets the relative heading to it. False
// when no lead point within the weapon's range exists.
bool predictLeadAim(commandObj* shooter, const objpos& shooterPosition, commandObj* target,
                    objpos& aim, int32_t shotType, int weapon, float* heading,
                    float shooterHeading);
