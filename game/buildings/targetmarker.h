// Wildlife and object effects as the game root drives them. Declared here as far as the shell
// uses them.
#pragma once

#include "buildings/alife.h"

void deleteAllObjectEffects();
