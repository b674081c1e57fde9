// apc: the armoured personnel carrier (object type 15), an unarmed amphibious ground vehicle for
// up to four robots. Beside the carrier's machinery it has its rear door, floats on water (it
// bobs on its slider, rides 0.23 below the surface, shows its wake and keeps its passengers from
// shooting), hands an attack order to the passengers that can hit the target, and lets only
// robots board on land (a hero apc only heroes, or robots carrying a mission object).
#pragma once

#include "world/cargovehicle.h"

#include <cstdint>

class door;
class oxCTrailGenerator;

class apc : public cargoVehicle {
  public:
    static constexpr int32_t kType = 15;
    static constexpr int16_t kCapacity = 4;
    static constexpr int32_t kShipyard = 51;
    static constexpr float kDoorSeconds = 0.25f;
    // Passengers board this far behind the apc and leave this far behind it.
    static constexpr float kEntryBehind = 0.3f;
    static constexpr float kExitBehind = 0.9f;
    // Afloat the hull rides this far below the water's surface.
    static constexpr float kDraught = 0.23f;
    // The bobbing slider: its two end offsets and its period.
    static constexpr float kBobDepth = 0.05f;
    static constexpr float kBobSeconds = 3.0f;
    // The trail looks of a boat's wake and of the heavy tank's tracks.
    static constexpr int kWakeTrail = 28;
    static constexpr int kTrackTrail = 10;
    // The heroes that may ride a hero apc.
    static constexpr int32_t kLastHero = 12;
    static constexpr int kStateCount = 8;

    apc(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    apc();
    // Deletes the door (not while the archive deletes what it made).
    ~apc() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- overrides ----
    uint32_t getCanGoOn() override;
    uint32_t getCannotGoOn() override;
    bool canCarry(game_object* candidate) override;
    // Both answers live in one static position: each call overwrites the last one's.
    objpos& getEntryPoint() override;
    objpos& getExitPointFor(commandObj* passenger) override;
    bool onPathEnd() override;
    void restoreAfterLoad() override;
    int update() override;

    // ---- the state handlers ----
    int stand();
    int attack();
    int unloadHandler() { return unloadStep(); }
    int allClearHandler() { return awaitAllClearStep(); }

    static const stateHandler kStates[kStateCount];

    bool isFloating() const { return floating; }

    // Owned; its leaves are the model's "s_door*" spinners.
    door* hatch = nullptr;
    // Saved: the apc is on water.
    bool floating = false;
    // The wake under the model; the model owns it, made again on loading.
    oxCTrailGenerator* wake = nullptr;

  private:
    void enterState(uint16_t newState);
    // The apc moved onto water or off it: its slider, wake, options and passengers follow.
    void checkWater();
    objpos pointBehind(float distance) const;
    // The slider the unit's node is, or null.
    oxCNode* slider() const;
};
