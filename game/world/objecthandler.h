// jxCObjectHandler: the live-object handler (made at start-up, every world object's update of a
// running frame, every object deleted at the end of a game), and the world's per-game services
// the game root calls. Declared here as far as the shell uses them; their code comes with the
// world objects.
#pragma once

#include <cstdint>

class jxCObjectHandler {
  public:
    jxCObjectHandler();
    ~jxCObjectHandler();
    void update();
    void deleteAll();
};

extern jxCObjectHandler* theObjectHandler;

// Clears the object-handle table and its owners (game start).
void resetObjectHandles();
// The first object number of an owner's objects (owners 0..6 start at 0, 1000, ... 6000).
void setObjectNumberBase(int32_t owner, int32_t base);
// Stops the route worker (end of a game).
void stopRouteWorker();
