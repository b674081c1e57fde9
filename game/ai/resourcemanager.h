// aiResourceManager: a computer player's keeper of build, repair and capture requests. Declared
// here as far as the order queue uses it; its code comes with the computer players.
#pragma once

#include <cstdint>

class aiResourceManager {
  public:
    // The table drops one pending request.
    void cancelBuildRequest(int32_t table, int32_t request);
};
