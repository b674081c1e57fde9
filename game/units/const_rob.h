// constRob: the construction robot. Declared here as far as the order queue uses it; its code
// comes with the units.
#pragma once

#include "world/sob.h"

class constRob : public sob {
  public:
    // Gives back the build allowance of the robot's queued builds.
    void cancelQueuedBuilds();
};
