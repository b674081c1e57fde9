// Hits, damage and blasts of the projectiles: the engine's collision callback of the game and
// the blast that buildings and effects share with the shots. The shots' own hit operations
// (shot::blast, the impact effects of genericBullet, the mines' update) are declared with the
// shot classes in world/shot.h.
#pragma once

#include "oxnode.h"

#include <cstdint>
#include <vector>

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

// ---- Blast marks and mines ----
// A mark a blast leaves on the ground (it only shows): where, and the shot type of a blast of
// radius 0.2 or more (else 0).
struct blastMark {
    float x = 0.0f;
    float z = 0.0f;
    int32_t tag = 0;
};
// The newest marks, oldest first; the game's reset empties them.
const std::vector<blastMark>& blastMarks();
void clearBlastMarks();
// The frame phase of a mine at the position, 0..15: its cell, the same on every machine and
// after a load. The mine looks for enemies when phase + frame count is a multiple of 16.
int32_t mineCheckPhase(const objpos& at);
