// MultOrder: the lock-step order-message module of the game root (orders sent with a due frame,
// carried out at that frame on every machine). Declared here as far as the shell uses it; its
// code comes with the players.
#pragma once

#include <cstdint>

struct syncReport;

// [Routes] What the route worker reports of a finished route request (the PATH_FOUND payload).
struct pathFoundReport {
    int32_t request = 0;
    float start[3] = {};
    float destination[3] = {};
    int32_t requestFrame = 0;
    int32_t doneFrame = 0;
    int16_t parameters[2] = {};
    uint8_t stateBits = 0;
    uint32_t routeCrc = 0;
};

class MultOrder {
  public:
    void resetSequence();
    int32_t nextSequence();
    void setSequence(int32_t sequence);
    void setSendingDisabled(bool disabled);
    // Carries out every order message due at the current frame, for every player.
    void processFrame();
    // Shows the waiting chat messages of a network game.
    void receiveChat();
    // Sends RESIGN for the player of the colour index; with the leave flag its machine leaves
    // the session when the order is carried out.
    void sendResign(int32_t colourIndex, uint8_t leave);
    // Sends SEND_MY_UN_TOTAL with the world-state report and the sender's player index.
    void sendMyUnitTotal(const syncReport* report);

    // [Routes] Sends PATH_FOUND for a finished route request (called by the route worker,
    // under the route lock).
    void sendPathFound(const pathFoundReport& report);
};
