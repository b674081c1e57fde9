// The fighter. Declared here as far as the shots use it; its code comes with the units.
#pragma once

#include "world/shot.h"

// The fighter's bullet (type 127, weapon 0) infects the enemy buildings around it as it ends:
// genericBullet::fighterBulletBlast, declared with the shot classes, is defined with the fighter.
