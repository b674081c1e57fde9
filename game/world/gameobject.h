// game_object: a world object that takes part in the game: type, health, owner, and the node
// link record through which a scene node names the object it belongs to. Declared here as far as
// the shell uses it; its code comes with the world objects.
#pragma once

#include "players/orders.h"
#include "world/drawnobj.h"
#include "world/objectmap.h"

#include <cstdint>

class game_object;
class objectInfo;
class orderPacket;
class player;

// A scene node's user data word 0 holds the address of its object's link record, so that
// collisions, picking and the camera find the object a node belongs to.
struct objNodeLink {
    game_object* object = nullptr;
    uint8_t onScreen = 0;
    int16_t screenX = 0;
    int16_t screenY = 0;
    int16_t screenTag = 0;
    float depth = 1.0f;
    uint8_t animationDone = 0;
    uint8_t inSelectionBox = 0;
};

class game_object : public drawnObj {
  public:
    ~game_object() override = default;

    // The order queue's calls: start the order at the head of the queue (once per order); a new
    // order was queued; the head order left the queue (not for silent orders).
    virtual int executeOrder() { return 0; }
    virtual void orderRemoved(orderPacket*) {}
    virtual void orderAdded(orderPacket*) {}

    // --- The operations the work timers, states and the cloak use (with the rest of the game
    // object's code) ---
    // The catalogue record of a type (164..168 read 68's); null for a type without one.
    static objectInfo* infoOfType(int32_t type);
    // The catalogue's maximum health (units: times the owner's armour factor of their class).
    virtual float getMaxHealth();
    // The upgrade level rises by n (modulo 256).
    virtual void addUpgradeLevel(int n);
    virtual bool isRadar() { return false; }
    virtual void setRadarData(int32_t) {}
    // The shared GS_DIE handler: the object is dead, the next live-object pass deletes it.
    int markDead();
    // The object's order queue.
    orderList orders{this};
    // An 8-bit upgrade level.
    int32_t upgradeLevel = 0;

    float health = 0.0f;
    player* owner = nullptr;
    // Object type; 164..168 are held as 68.
    int32_t objType = 0;
    // 0x1 kept by the leaf classes, 0x2 dead, 0x8 killed.
    uint32_t flags = 0;
    // The object's registration in the spatial grid.
    ObjectMapEntry mapEntry;
    objNodeLink nodeLink{this};
    // The camera rides on this object / looks at it.
    uint8_t cameraAttached = 0;
    uint8_t cameraLookAt = 0;
};
