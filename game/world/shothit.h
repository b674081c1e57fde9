// Hits, damage and blasts of the projectiles: the engine's collision callback of the game and
// the blast that buildings and effects share with the shots. The shots' own hit operations
// (shot::blast, the impact effects of genericBullet, the mines' update) are declared with the
// shot classes in world/shot.h.
#pragma once

#include "oxnode.h"

class game_object;
class objpos;
class shot;

// The engine's node collision callback of the game: a shot touching what it hits, a unit
// touching a pickup. The message is not used; a is the moving node, b the node it touched.
void shotCollisionHandler(oxNodeCollisionMessage message, oxCNode* a, oxCNode* b);

// A blast of damage around the centre: radius r within the limits upper and lower, damage d;
// the spared object (may be null) takes none. The shot may be null.
void applySplashDamage(shot* source, game_object* spared, const objpos& centre, float r,
                       float upper, float lower, float d);
