// Pickups and mission objects. Declared here as far as the shell uses them; their code comes
// with the buildings and effects.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class game_object;
class objpos;
class player;

// Game time (ms) up to which the local view wears the shades tint of a collected pickup.
extern int64_t shadesUntil;

// A pickup or mission object lying in the world (types 71..75).
class powerup : public poCPersistence {
  public:
    powerup(const objpos& position, int32_t type, player* owner);
    ~powerup() override;
    // Saved as the pickup a command object carries.
    void serialize(poCArchive& archive, bool loading) override;

    // ---- Used by the collision callback (the pickup given by its world object) ----
    // A command object touching the pickup collects it.
    static void collect(game_object* pickup, game_object* collector, int how);
    // Anything else touching it sets its touched flag.
    static void consume(game_object* pickup);
    // ---- End of the collision callback ----

    // ---- Used by the robots (the pickup given by its world object) ----
    // Nobody carries it and no re-pickup delay runs: an idle robot may fetch it.
    static bool isAvailable(game_object* pickup);
    // ---- End of the robots ----

    // Puts the carried pickup back on the ground where it is.
    void placeOnGround();
};
