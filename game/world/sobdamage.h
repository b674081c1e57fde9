// A unit's reactions to damage and attackers, calls for help, boarding, unloading, capturing,
// the end of a path, rides on transports, escaping blocked ground and service at a building.
// They are members of sob (world/sob.h); their code lives in world/sobdamage.cpp.
#pragma once

#include "world/sob.h"
