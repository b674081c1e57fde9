// The unit queries of the frame update (sob's own operations, declared in world/sob.h): their
// code comes with the command objects' frame update.
#pragma once

#include "world/sob.h"
