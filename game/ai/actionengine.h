// aiActionEngine: a computer player's queue of actions, carried out once a frame as order
// messages. Declared here as far as the battalions use it; its code comes with the action
// engine.
#pragma once

#include <cstdint>

class battalion;
class player;

class aiActionEngine {
  public:
    explicit aiActionEngine(player* owner);
    ~aiActionEngine();
    aiActionEngine(const aiActionEngine&) = delete;
    aiActionEngine& operator=(const aiActionEngine&) = delete;

    // Once a frame: every action queued before it began.
    void process();
    // The battalion's job (its action and target kind) is to be carried out; the battalion then
    // points at the action.
    void queueBattalionAction(int32_t action, int32_t context, battalion* b);
};
