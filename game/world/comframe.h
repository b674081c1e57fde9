// A command object's frame update: visibility per player, spotting, the frame service and the
// idle update. They are members of commandObj (world/comandob.h); their code lives in
// world/comframe.cpp.
#pragma once

#include "world/comandob.h"
