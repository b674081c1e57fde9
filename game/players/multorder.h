// MultOrder: the lock-step order-message module of the game root (orders sent with a due frame,
// carried out at that frame on every machine). Declared here as far as the shell uses it; its
// code comes with the players.
#pragma once

#include <cstdint>

class apath;
struct syncReport;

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
    void sendPathFound(apath* request);
};
