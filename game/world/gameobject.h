// game_object: a world object that takes part in the game: its type with its catalogue record,
// health, owner, order queue, registration in the spatial grid and the node link record through
// which a scene node names the object it belongs to; the per-frame operations preUpdate and
// update, and damage.
#pragma once

#include "players/orders.h"
#include "world/drawnobj.h"
#include "world/objectmap.h"

#include <cstdint>
#include <vector>

class commandObj;
class game_object;
class ghostBuilding;
class objburn;
class objectInfo;
class orderPacket;
class player;
class shot;
class sob;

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
    static constexpr uint32_t kKeptFlag = 0x1;
    static constexpr uint32_t kDeadFlag = 0x2;
    static constexpr uint32_t kKilledFlag = 0x8;
    static constexpr int32_t kFlagType = 138;
    static constexpr int32_t kBridgeType = 43;

    // An object of the type for the owner (the neutral player when null): counted, coloured,
    // filed in the grid. The leaf class puts it into the live-object list.
    game_object(player* owner, int type);
    // For the archive only; anywhere else it reports the misuse.
    game_object();
    // Unregisters the object everywhere (not while an archive deletes what it made).
    ~game_object() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // The object type is a command type: 1..70 (units, buildings) and 76 (the time bomb).
    static bool isCommandType(int32_t type) { return (type >= 1 && type <= 70) || type == 76; }
    // Whether a node's user word 0 is the link record of a live object: other words (-1 on
    // strike nodes, stale or foreign values) must not be read as one.
    static bool isObjectLink(uintptr_t word);

    // The order queue's calls: start the order at the head of the queue (once per order); a new
    // order was queued; the head order left the queue (not for silent orders).
    virtual int executeOrder() = 0;
    // The object as a command object, or as a unit; null when it is none: what dynamic_cast
    // answers, without its walk over the type names (targeting asks thousands of times a frame).
    virtual commandObj* asCommandObj() { return nullptr; }
    virtual sob* asUnit() { return nullptr; }
    // The same of an object that may be null.
    static commandObj* commandObjOf(game_object* o) { return o ? o->asCommandObj() : nullptr; }
    virtual void orderRemoved(orderPacket*) {}
    virtual void orderAdded(orderPacket*) {}
    virtual void extraHook4() {}
    virtual void deselect() {}
    // The object that fired a shot (a unit or a building); null for anything else.
    virtual commandObj* getShooter() { return nullptr; }
    // False for the types 25 and 26.
    virtual bool isOnGround();
    // The catalogue's maximum health, for units scaled by the owner's factor for their class.
    virtual float getMaxHealth();
    virtual void addUpgradeLevel(int n);
    // Colour, collision mask, per-player counts and opacity follow the new owner.
    virtual void setOwner(player* newOwner);
    // The colour alone.
    virtual void setColourIndex(player* of);
    virtual sob* getLockedTarget() { return nullptr; }
    virtual void extraHook5(int) {}
    virtual bool extraQuery2() { return false; }
    virtual void setTarget(int) {}
    virtual commandObj* getTarget() { return nullptr; }
    virtual bool canHit(game_object*) { return true; }
    virtual bool extraQuery3() { return false; }
    virtual bool extraQuery4() { return false; }
    virtual bool isHoming() { return false; }
    virtual void restoreAfterLoad() {}
    virtual bool recordHitNode(oxCNode*) { return false; }
    virtual oxCNode* getHitNode() { return nullptr; }
    // Loses the source's health (its damage) when a source is given, else amount; below 0 the
    // object is dead. Mission objects and pickups take none.
    virtual void takeDamage(game_object* source, float amount);
    // The attacker is a unit, a building (a gun or a tower) or a flag.
    virtual void onAttackedBy(commandObj*) {}
    virtual void onHitBy(shot*) {}
    // Starts a fire on the object when none burns, then adds the heat to it.
    virtual void setOnFire(int heat);
    // Sets the object alight: a new fire with 0.01 heat when none burns.
    virtual void igniteWithHeat();
    virtual void extraHook6(int, int) {}
    virtual bool isCommandable() { return false; }
    virtual float getVisibleRange();
    virtual bool isCarrier() { return false; }
    virtual void removeCargo(int) {}
    virtual void onHidden() {}
    virtual void onRevealed() { seen = 1; }
    // 1.0 restores the node's normal drawing; any other value is the node's alpha.
    virtual void setOpacity(float alpha);
    virtual bool isRadar() { return false; }
    virtual int getRadarData() { return 0; }
    virtual void setRadarData(int) {}
    virtual void setBridgeLink(int, int, int, int) {}
    virtual void setBridgeIndex(int) {}
    // The segment number of a bridge that a shot or blast hit.
    virtual void setBridgeRepairer(int32_t) {}
    virtual void setWallStart(const objpos&) {}
    virtual void getWallStart(objpos&) {}
    virtual int getWallPostType() { return 0; }
    // Re-files the object in the grid after its movement.
    virtual void preUpdate();
    // 1: delete the object (dead, or a type 0 object without health); 0: keep it.
    virtual int update();

    void extraHook2() override {}
    void extraHook3() override {}
    bool isSelected() override { return false; }

    // The node's colour index, written or read by the owner's object store after each object.
    void serializeColour(poCArchive& archive, bool loading);

    // The node the colour goes on: the first child of a slider wrapper, else the node.
    oxCNode* colouredNode() const;
    // The model's opacity: the node's alpha while it overrides it, else 1; 0 without a node.
    float nodeAlpha() const;

    // The shared GS_DIE handler of the state tables: the object is dead, the next live-object
    // pass deletes it.
    int markDead();

    // ---- Sound: the object's answers (their code comes with the sound effects) ----
    // A current move or flag grab still waiting for its acknowledgement loses the flag; a unit
    // of the local player then answers with its under-attack response and its attacked line.
    // The flag goes the same way on every machine, whether it has sound or not.
    void announceAttacked();
    // The game-clock time in ms until which the object's firing response stays silent.
    int64_t nextResponseTime = 0;
    // ---- End of sound ----

    // Set while the minimap draws the object (kept by the minimap; not saved): the pointer over
    // the minimap takes only objects it shows.
    uint8_t onMinimap = 0;
    ghostBuilding* ghost = nullptr;
    int32_t upgradeLevel = 0;
    uint8_t spareByte1 = 1;
    uint8_t showRanges = 0;
    uint8_t spareByte2 = 0;
    // The camera rides on this object / looks at it.
    uint8_t cameraAttached = 0;
    uint8_t cameraLookAt = 0;

    // The battle statistics: the game frame in which this object was last counted as a target.
    int32_t battleCountFrame = -1;
    // 0x1000 << the owner's colour index 0..7; 0 for 8 and 9.
    int32_t colourMask = 0;

    // What the frame's passes read of every object, its own and the spotting and targeting of
    // others, lies last, beside the command object's first members: at 2,000 units the objects
    // no longer stay in the cache from one pass to the next, and each line read is a miss. What
    // only the update reads comes first, then what the sight pass reads.
    objburn* burn = nullptr;
    orderList orders{this};
    objNodeLink nodeLink{this};
    float health = 0.0f;
    // kKeptFlag, kDeadFlag, kKilledFlag.
    uint32_t flags = 0;
    // The object's registration in the spatial grid.
    ObjectMapEntry mapEntry;
    objectInfo* info = nullptr;
    player* owner = nullptr;
    // The handle of the carrier holding the object, 0 when not carried.
    int32_t inCargo = 0;
    // Per player slot: nonzero while that player sees the object.
    int16_t perPlayer[9] = {};
    uint8_t seen = 0;

    // Objects made for play and not yet destroyed.
    static int32_t liveObjectCount;
    // The objects the pointer's selection box picked this frame.
    static std::vector<game_object*> pickedObjects;

  protected:
    // Moves the object's grid entry to another category in its cell.
    void fileUnder(int32_t category);
    // The destroyed passenger leaves the cargo of the carrier named by its cargo mark.
    void leaveCarrier(int32_t ownHandle);

  private:
    // Files the object in the grid under its category, then moves it to the plain objects'.
    void fileInGrid();
    // Binds the node's user data word 0 to the link record.
    void bindNode();
};
