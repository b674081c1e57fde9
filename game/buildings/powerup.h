// Pickups (types 141..162) and mission objects (71..75): small objects lying on the map that a
// unit takes. A pickup's effect goes to its collector, its owner's objects or other players'; a
// mission object is carried by a robot in single-player missions. Beside the class, the shared
// state of every pickup (the live list, the positions vacated lately, the spawner's state and
// the shades tint) and the random pickup spawner that works outside single-player missions.
#pragma once

#include "oxvector.h"
#include "shell/timers.h"
#include "world/gameobject.h"

#include <cstdint>
#include <vector>

class objpos;
class player;
class poCArchive;
class powerup;

// Game time (ms) up to which the local view wears the shades tint of a collected pickup.
extern int64_t shadesUntil;
// Every live pickup and mission object.
extern std::vector<powerup*> pickupList;
// Parallel lists: where a pickup was destroyed, and the game time (ms) up to which that place
// blocks new pickups.
extern std::vector<oxCVector3d> vacatedPickupPositions;
extern std::vector<int64_t> vacatedPickupTimes;
// The spawner: waiting for its first run; the game time of its first check; the type indexes
// 0..20 not yet dealt in the current cycle (0: a fresh cycle).
extern bool pickupSpawnerPending;
extern int64_t nextPickupCheckTime;
extern int32_t pickupTypeMask;

class powerup : public game_object {
  public:
    static constexpr int32_t kFirstPickup = 141;
    static constexpr int32_t kLastPickup = 162;
    static constexpr int32_t kFirstMissionObject = 71;
    static constexpr int32_t kLastMissionObject = 75;
    // The node's collision object mask: what the collision handling knows a pickup by.
    static constexpr uint32_t kCollisionMask = 0x20000;
    // Life of a pickup; a mission object's, which does not run out in practice.
    static constexpr int64_t kPickupLife = 120000;
    static constexpr int64_t kMissionObjectLife = 12000000000LL;
    static constexpr int64_t kCollectAnimation = 2000;
    static constexpr int64_t kDropDelay = 9000;
    static constexpr int64_t kShadesTime = 30000;
    static constexpr int64_t kVacatedTime = 30000;

    // Effect bits still to apply: 1 << (type - 141); the fuel pickup sets several.
    enum : int32_t {
        kStrengthSilver = 0x4,
        kStrengthGold = 0x8,
        kArmourSilver = 0x10,
        kArmourGold = 0x20,
        kSpeedSilver = 0x40,
        kSpeedGold = 0x80,
        kHealthSilver = 0x100,
        kHealthGold = 0x200,
        kCashSilver = 0x400,
        kCashGold = 0x800,
        kRobots = 0x1000,
        kAllegiance = 0x2000,
        kAirStrike = 0x4000,
        kTeleport = 0x8000,
        kVirus = 0x100000,
        kDefenceless = 0x200000,
        kRocketFuel = kStrengthSilver | kArmourSilver | kSpeedSilver | kCashSilver | kRobots |
                      kAllegiance | kAirStrike | kVirus,
    };

    static bool isPickupType(int32_t type) { return type >= kFirstPickup && type <= kLastPickup; }
    static bool isMissionObjectType(int32_t type) {
        return type >= kFirstMissionObject && type <= kLastMissionObject;
    }

    // For the archive only; anywhere else it reports the misuse.
    powerup();
    // A pickup or mission object of the type at the position for the owner: in the live-object
    // list, the object map (pickups' category) and pickupList.
    powerup(const objpos& position, int32_t type, player* owner);
    // Leaves pickupList; a pickup's place blocks new pickups for a while (not while an archive
    // deletes what it made).
    ~powerup() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    int executeOrder() override { return 0; }
    // Node state, owner, blinking, effects, the collect animation and the carried object's
    // place; 1 when the object is to be deleted.
    int update() override;

    // The collector takes the object under the collection rules; forced (the mission action)
    // skips the local-player and robot tests of a mission object.
    void collect(game_object* collector, bool forced);
    // Taken without any effect (something that is not a command object touched it).
    void consume();
    // A carried mission object goes down where it hovers and cannot be taken for 9 s.
    void placeOnGround();
    // Nobody carries it and no re-pickup delay runs.
    bool isAvailable();
    bool isCarried() const { return carrierHandle != 0 && carrierHandle != -1; }

    // ---- The forms the collision handling, the robots and the pointer use (the object given
    // by its world object; anything but a powerup is left alone) ----
    // how: 0 a touch, any other value a forced collection.
    static void collect(game_object* pickup, game_object* collector, int how);
    static void consume(game_object* pickup);
    static bool isAvailable(game_object* pickup);
    // ---- End of the forms ----

    // The model's item node ("powe*", else "pick*"); null when it has none.
    oxCNode* findItemNode() const;

    bool collected = false;
    int32_t carrierHandle = 0;
    bool collectAnimStarted = false;
    bool reserved = false;
    int32_t teleportHandle = 0;
    int32_t collectorHandle = 0;
    float cashAmount = 0.0f;
    tiCCountdownTimer lifetime;
    tiCCountdownTimer dropDelay;
    float teleportFrom[3] = {};
    float teleportTo[3] = {};
    int32_t effectBits = 0;

  private:
    // Every pending effect, in order; each bit is cleared after its step.
    void applyEffects();
    void airStrike(commandObj* collector);
    void allegianceChange(commandObj* collector);
    void constructionRobots(commandObj* collector);
    void teleport();
    // Owner follows the carrier (neutral when not carried), keeping the per-type counts.
    void changeOwner(player* newOwner);
    // The collect animation, after the effects; 1 when the pickup is done.
    int animateCollected();
};

// A new game: the spawner waits for its first run, no tint, every list empty (the objects stay).
void resetPickups();
// The identifier text of a pickup type (ending in a blank); "not a pickup" for any other type.
const char* pickupIdentifier(int objectType);
// The shared state, once per archive (the game root's archive saves it whether or not a pickup
// exists). Counts beyond what the archive holds fail the load.
void serializePickupState(poCArchive& archive, bool loading);

// Once per frame at the end of the effect housekeeping: keeps the map stocked with pickups
// beside the territory flags outside single-player missions.
void updatePickupSpawner();
// One type draw of the spawner: the index 0..20 taken from the cycle's mask (0 after 1,000
// draws that hit only dealt indexes).
int drawPickupTypeIndex();
