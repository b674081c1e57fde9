// The order-target marker (made at game start, hidden every running frame, deleted at the end),
// wildlife and object effects as the game root drives them. Declared here as
// far as the shell uses them; their code comes with the building types and effects.
#pragma once

#include "buildings/alife.h"

void createTargetMarker();
void hideTargetMarker();
void deleteTargetMarker();

void deleteAllObjectEffects();
