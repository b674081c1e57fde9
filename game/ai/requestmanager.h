// aiRequestManager: a computer player's queue of requests (build, attack, capture, repair,
// upgrade), turned once a frame into battalions, actions and further wishes. Declared here as far
// as the resource tables and the battalions use it; its code comes with the request manager.
#pragma once

#include <cstdint>

class aiRequestPacket;
class objpos;
class player;
class territory;

class aiRequestManager {
  public:
    // Makes the player's action engine and stores it in the player.
    explicit aiRequestManager(player* owner);
    ~aiRequestManager();
    aiRequestManager(const aiRequestManager&) = delete;
    aiRequestManager& operator=(const aiRequestManager&) = delete;

    // Once a frame: every request queued before it began.
    void process();

    // Each appends one request: a kind (1 construct, 2 construct at the exact position,
    // 3 attack, 4 capture, 5 repair, 6 upgrade), a context (1 unit, 2 building, 3 flag) and an
    // object type, and where a building is to go, or a target handle with the value the
    // battalion's persistence takes.
    aiRequestPacket* queueRequest(int32_t kind, int32_t context, int32_t type);
    aiRequestPacket* queueRequestAtUnit(int32_t kind, int32_t context, int32_t type, uint32_t unit);
    aiRequestPacket* queueRequestInTerritory(int32_t kind, int32_t context, int32_t type,
                                             territory* where);
    aiRequestPacket* queueRequestAtPosition(int32_t kind, int32_t context, int32_t type,
                                            const objpos& position);
    aiRequestPacket* queueTargetRequest(int32_t kind, int32_t context, uint32_t target,
                                        int32_t persistent);
};
