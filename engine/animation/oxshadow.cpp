// The shadow generator's shared sun light.
#include "oxshadow.h"

oxCLight* oxCShadow::sunlight = nullptr;
