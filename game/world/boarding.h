// The damage reactions, boarding and transport of units (sob's own operations, declared in
// world/sob.h): their code comes with the damage reactions.
#pragma once

#include "world/sob.h"
