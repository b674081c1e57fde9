// Terrain features: the scenery a level script places (CTerrFeat: trees, rocks and other models,
// some of which burn and can be shot to pieces), owned by the neutral player; and the special
// features (CTerrSpecial: the level's mission buildings named in the feature table), owned by a
// computer player.
#pragma once

#include "shell/timers.h"
#include "world/building.h"
#include "world/gameobject.h"
#include "world/objpos.h"

#include <cstdint>
#include <vector>

class oxCNode;
class oxCSwitch;

class CTerrFeat : public game_object {
  public:
    static constexpr float kFlammableHealth = 25.0f;
    static constexpr float kSolidHealth = 2.0e10f;
    // Node options: standing on the ground, the level's option flag, burning, in water.
    static constexpr uint32_t kOnGround = 0x8000;
    static constexpr uint32_t kOptionFlag = 0x10000;
    static constexpr uint32_t kBurns = 0x20000;
    static constexpr uint32_t kInWater = 0x100000;
    // Ignition states; 1 and 2 are the stages of the timed burn sequence.
    static constexpr int32_t kNotBurning = 0;
    static constexpr int32_t kBurnStarting = 1;
    static constexpr int32_t kBurnSpreading = 2;
    static constexpr int32_t kIgnited = 3;
    // The effect model a feature explodes with.
    static constexpr int kExplosionModel = 170;

    // The record the collision code reads of a burning feature.
    struct fireRecord {
        game_object* owner = nullptr;
        int32_t counters[3] = {};
        uint8_t bytes[2] = {};
    };

    // For the archive's factory only.
    CTerrFeat();
    // position, option flag, (ignored), model name. The feature joins the live-object list when
    // its model was found.
    CTerrFeat(const objpos& position, bool optionFlag, int32_t, const char* modelName);
    // Explodes when its health is used up.
    ~CTerrFeat() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    int executeOrder() override { return 0; }
    bool isCommandable() override { return true; }

    // A new instance of the named model as the feature's node, placed and filed; the node, or
    // null when the database has no such model.
    oxCNode* setModel(const objpos& at, bool optionFlag, const char* modelName);
    // Flammable: 25 health, burns, blocks its map cell; else in effect indestructible.
    void setFlammable(bool flammable);
    bool isFlammable() const { return flammable != 0; }
    void explode();
    void spreadFire();
    // Sets fire to the flammable features not yet burning within the radius.
    static void igniteInRadius(const objpos& at, float radius);
    // Ignited, and a fire of its own when none burns yet.
    void igniteWithHeat() override;

    // The timed burn sequence (nothing in the game starts it): the feature explodes once
    // burnTime has passed on the game clock; after startTime its fire spreads, and from then
    // the switch node shows frame (elapsed - startTime) / period, the last of frameCount at most.
    // Nothing without a node.
    void startBurning(oxCSwitch* switchNode, int32_t frameCount, int64_t burnTime,
                      int64_t startTime, int64_t period);
    // One step of the sequence; nothing outside it.
    void updateBurning();

    const char* getModelName() const { return modelName; }
    int32_t getIgnition() const { return ignition; }
    const fireRecord& getFireRecord() const { return fire; }

  private:
    // The attribute-map cell under the feature.
    void markCell(bool blocked) const;
    bool standsInWater() const;

    char* modelName = nullptr;
    uint8_t flammable = 0;
    int32_t ignition = kNotBurning;
    fireRecord fire;
    tiCCountdownTimer countdown;
    int32_t archived = 0;
    // The timed burn sequence's frames: a switch node of the model, shown one child a period.
    oxCSwitch* switchNode = nullptr;
    int32_t currentFrame = -1;
    int32_t frameCount = 0;
    int64_t burnStart = 0;
    int64_t framePeriod = 0;
    // Where the level placed the feature, and its option flag.
    objpos placedAt;
    uint8_t optionFlag = 0;
};

// Every feature with a node; nothing else reads it.
extern std::vector<CTerrFeat*> terrainFeatureList;
// Called when a game is reset or ends: nothing to do.
void resetTerrainFeatures();

class CTerrSpecial : public building {
  public:
    // For the archive's factory only.
    CTerrSpecial();
    // A building of the type (60..70) at the position for the first computer player from slot
    // 1 on (the neutral player without one), filed in its owner's store.
    CTerrSpecial(int32_t type, const objpos& position);
    ~CTerrSpecial() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    // The common step while it has health; 1 (delete) once it has none.
    int update() override;

    // The object type of the first feature table name equal to the text ignoring case; -1 (and
    // a trace) when none.
    static int32_t findFeatureType(const char* name);
    // The slot the owner was taken from.
    int8_t getOwnerSlot() const { return ownerSlot; }

  private:
    CTerrSpecial(int32_t type, const objpos& position, int8_t slot);
    // The first slot from 1 holding a computer player; 0 (neutral) without one. Every machine of
    // a network game agrees on it, whichever player is its own.
    static int8_t ownerSlotForSpecials();

    int8_t ownerSlot = 0;
};
