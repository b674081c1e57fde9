// The attack orders, the firing-spot searches and the pursuit of units (sob's own operations,
// declared in world/sob.h): their code comes with the attack moves.
#pragma once

#include "world/sob.h"
