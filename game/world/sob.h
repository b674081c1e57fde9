// sob: a mobile unit (robots, vehicles, aircraft, ships). Declared here as far as the shell uses
// it; its code comes with the world objects.
#pragma once

#include "world/comandob.h"

class sob : public commandObj {
  public:
    ~sob() override = default;
};
