// combat: the fighting component of a command object. Declared here as far as the shell uses it;
// its code comes with the world objects.
#pragma once

class sob;

class combat {
  public:
    // The object of the current target, null when there is none or it is gone.
    sob* getTarget();
};
