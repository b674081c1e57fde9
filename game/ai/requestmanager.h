// aiRequestManager: a computer player's queue of requests (build a unit or a building, attack,
// capture, repair, upgrade, defend), the step between what the player wants and which units do
// it. Once a frame it serves every request queued before the frame's work began: as a battalion
// whose unit mix it composes from the effectiveness matrix, as an action for the action engine,
// or as a wish handed back to the resource manager when it cannot be served yet (no factory,
// tech level too low). Made by the resource manager; it makes the player's action engine.
#pragma once

#include "world/objpos.h"

#include "poPersistence.h"

#include <cstdint>

class battalion;
class commandObj;
class player;
class terrFlag;
class territory;

// One queued request.
class aiRequestPacket : public poCPersistence {
  public:
    aiRequestPacket() = default;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    int32_t kind = 0;
    // AP_CTYPE_ value: 1 unit, 2 building, 3 flag, 4 position.
    int32_t context = 0;
    // The object type to build; 0 otherwise.
    int32_t objectType = 0;
    // The target's handle, or the unit's at which a building is to go; 0 none.
    uint32_t target = 0;
    // Where a building is to go: a territory, else a position (x 0: none).
    territory* where = nullptr;
    objpos position;
    // What the battalion's persistent field takes for attacks on buildings and flag captures.
    int32_t persistent = 0;
};

class aiRequestManager : public poCPersistence {
  public:
    enum : int32_t {
        RP_CONSTRUCT = 1,
        RP_CONSTRUCT_EXACT_POS = 2,
        RP_ATTACK = 3,
        RP_CAPTURE = 4,
        RP_REPAIR = 5,
        RP_UPGRADE = 6,
        RP_DEFEND = 7,
    };
    // Picks that are repeated until they give a unit type give up after this many tries.
    static constexpr int kPickTries = 16;
    // composeAttackForce wants at most this many units.
    static constexpr int32_t kMaxForce = 32;

    // A factory and its score in ms (requestConstructUnit's scratch record).
    struct Object {
        commandObj* factory = nullptr;
        uint32_t score = 0;
    };

    // For the archive's factory only.
    aiRequestManager();
    // Makes the player's action engine and stores it in the player.
    explicit aiRequestManager(player* owner);
    // Deletes the queued requests.
    ~aiRequestManager() override;
    aiRequestManager(const aiRequestManager&) = delete;
    aiRequestManager& operator=(const aiRequestManager&) = delete;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // Once a frame: every request queued before it began (requests queued meanwhile wait), then
    // the home territory once the command centre stands.
    void process();

    // Each appends one request: a kind, a context and an object type, and where a building is
    // to go, or a target handle with the value the battalion's persistent field takes.
    aiRequestPacket* queueRequest(int32_t kind, int32_t context, int32_t type);
    aiRequestPacket* queueRequestAtUnit(int32_t kind, int32_t context, int32_t type, uint32_t unit);
    aiRequestPacket* queueRequestInTerritory(int32_t kind, int32_t context, int32_t type,
                                             territory* where);
    aiRequestPacket* queueRequestAtPosition(int32_t kind, int32_t context, int32_t type,
                                            const objpos& position);
    aiRequestPacket* queueTargetRequest(int32_t kind, int32_t context, uint32_t target,
                                        int32_t persistent);

    // The units a new attack battalion wants against the target, drawn from its counters by the
    // attack stance, its rally point, and its first fill.
    void composeAttackForce(battalion* b, commandObj* target);
    // One counter per enemy within the radius of the position, the rally point and the fill.
    void composeForceAround(battalion* b, const objpos& position, float radius);

    player* getPlayer() const { return owner; }
    territory* getHomeTerritory() const { return homeTerritory; }
    int32_t queued() const;
    aiRequestPacket* queuedAt(int32_t index) const;

  private:
    struct node {
        aiRequestPacket* packet = nullptr;
        node* next = nullptr;
    };
    aiRequestPacket* append(aiRequestPacket* packet);
    void dispatch();
    void requestConstructUnit();
    void requestConstructBuilding(bool exact);
    void requestAttack(commandObj* target);
    void requestCaptureObject(commandObj* target);
    void requestCaptureFlag(terrFlag* flag, int32_t data);
    void requestRepairBuilding(commandObj* building);
    void requestUpgrade();
    void requestDefendBuilding(commandObj* building);
    // The command centre's upgrade is wanted (once) for a type above the player's tech level.
    void askForUpgrade(int32_t type, const char* what);
    // The battalion's rally point for the kind near the position (near the base when none),
    // then its first fill.
    void rallyAndFill(battalion* b, int32_t kind, const objpos& at);
    void deleteQueue();

    node* head = nullptr;
    node* tail = nullptr;
    aiRequestPacket* current = nullptr;
    player* owner = nullptr;
    territory* homeTerritory = nullptr;
    // A manager the archive made owns a queue only once serialize has filled it.
    bool ownsQueue = true;
};
