// terrFlag: the flag of a territory, a command object whose owner owns the territory. It is shot
// down (lowered) when its health runs out and raised again by an upgrade; its model shows how
// many territory rectangles it holds; it marks its map cell. The class keeps the list of flags
// made at level load and the flag under the pointer.
#pragma once

#include "world/comandob.h"
#include "world/objpos.h"

#include <cstdint>
#include <vector>

class game_object;
class sob;
class territory;

class terrFlag : public commandObj {
  public:
    // Flags of a test's own kind (an owner and a type, nothing placed).
    using commandObj::commandObj;

    // A raised flag for the owner at the centre of the box, snapped to its map cell; first in
    // the live-object list.
    terrFlag(const objpos& min, const objpos& max, player* owner);
    // A flag at the position, not raised, in GS_WORK.
    terrFlag(const objpos& position, player* owner);
    // For the archive only (anywhere else it reports the misuse).
    terrFlag();
    ~terrFlag() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- the flag's own reactions ----
    // ORDER_STOP, ORDER_UPGRADE and ORDER_REPAIR; any other order does nothing.
    int executeOrder() override;
    // A shot's hit (amount x the shot's damage) or plain damage; nothing once the dead mark is
    // set. Running out of health lowers the flag.
    void takeDamage(game_object* source, float amount) override;
    float getVisibleRange() override { return 100.0f; }
    // The per-frame step: nothing more for a hidden home flag (share count 0).
    int update() override;
    void die(int cause) override;
    bool canUpgrade() override;
    void updateSelectionState() override;
    // Flags cannot be stunned.
    void stun(int) override {}

    // A finished upgrade (from the upgrade completion): a lowered flag stands raised again.
    void upgradeStep();
    // The model follows the share count (a hidden home flag keeps the dummy model).
    void updateModel();
    // Rebuilds the list of live flags without the dead mark, in live-object order (level load).
    static void buildFlagList();
    // x and z of the position to the centre of their map cells.
    static void validateFlagPosition(objpos& position, const objpos& min, const objpos& max);
    // Where the unit can stand on the circle of radius 1 round the flag, starting on the unit's
    // side; false (out 1 further in z) when no place on the circle will do.
    bool findStandPosition(objpos& out, sob* unit);
    // The nearest listed flag of the player of the number / of an enemy of the object's owner,
    // by ground distance (distance out); null when none.
    static terrFlag* findNearestOwnFlag(game_object* object, int32_t playerNumber, float& distance);
    static terrFlag* findNearestEnemyFlag(game_object* object, float& distance);
    void setStateCopy(int16_t value) { stateCopy = value; }
    // The pending state becomes the current state and the state copy.
    void takePendingState();

    // ---- fields ----
    // Table entries whose current flag it is (0 for the hidden home flag of a joined part).
    int16_t shareCount = 0;
    // The entry that attached to the flag last: the flag's territory.
    territory* attachedTerritory = nullptr;
    // 1 raised, 0 lowered.
    uint8_t raised = 0;
    // Its place in flagList, -1 when not listed.
    int32_t listIndex = -1;
    // Set when made: the first updateModel always builds the model.
    uint8_t refreshModel = 0;
    int16_t stateCopy = 0;
    // Set by the owner's computer player when it orders an upgrade; cleared once it has been
    // told of the completion.
    uint8_t aiUpgrade = 0;
    // Nonzero: the model is hidden after each rebuild.
    int32_t hideModel = 0;
    // The spare record: the handle of the unit taking the flag at the moment (0 none) and a
    // value nothing reads.
    int32_t takerHandle = 0;
    int32_t spareValue = 0;

    // ---- class-wide ----
    // Flag objects in existence.
    static int32_t numFlags;
    // The flags of the last buildFlagList (a destroyed flag leaves null behind).
    static std::vector<terrFlag*> flagList;
    // The flag under the pointer, or null.
    static terrFlag* hoveredFlag;

    // ---- What the mobile units use ----
    // Another unit is taking the flag.
    bool isBusy() const { return takerHandle != 0; }
    // Where the unit should stand to take the flag (findStandPosition).
    objpos getApproachPosition(sob* unit);
    // The territory the flag stands for; null none.
    territory* getTerritory() const { return attachedTerritory; }
    // ---- End of what the mobile units use ----

  private:
    // Counts every flag object, whichever constructor made it.
    struct flagCounter {
        flagCounter();
        ~flagCounter();
        flagCounter(const flagCounter&) = delete;
        flagCounter& operator=(const flagCounter&) = delete;
    };
    flagCounter counter;

    // The shared part of the two constructors.
    void placeAt(const objpos& at);
    // A new instance of the model at the old node's cell, taking over its links and colour.
    void replaceModel(int model);
};

// Marks the attribute-map cell under the object's node position: bit 31 (when it has not got
// it), then bit 28; cells off the map are skipped.
void markCellUnderObject(game_object* object);
