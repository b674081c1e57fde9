// researchf: the research facility. Declared here as far as the order messages use it; its code
// comes with the buildings.
#pragma once

#include <cstdint>

class commandObj;

class researchf {
  public:
    // The facility may queue research of the type: a research facility (47) not being built,
    // a type 178..181 whose level and queued orders stay below 3.
    static bool canQueueResearch(commandObj* facility, int32_t researchType);
};
