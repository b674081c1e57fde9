// teleporter: the building that sends up to four units to a distant point at once. It charges
// for 150 s, then opens (its arms swing up, a portal grows, a light comes on); units board it,
// and an unload order with a destination puts them out there one after another.
#pragma once

#include "oxanimator.h"
#include "shell/timers.h"
#include "world/cargobuilding.h"
#include "world/objpos.h"

#include <cstdint>

class oxCNode;

class teleporter : public cargoBuilding {
  public:
    static constexpr int32_t kType = 44;
    static constexpr int64_t kChargeTime = 150000;
    // The sending state (it has no name of its own).
    static constexpr uint16_t kSendState = 40;
    static constexpr float kSeeingRadius = 25.0f;

    // For the archive only.
    teleporter();
    teleporter(const objpos& at, player* newOwner);
    ~teleporter() override;

    void serialize(poCArchive& archive, bool loading) override;
    int update() override;
    int executeOrder() override;
    bool canCarry(game_object* object) override;
    bool isTeleportReady() override { return charged != 0; }
    void panelOrder(int kind, int code, int arg, bool alt, int index) override;
    objpos& getEntryPoint() override;
    objpos& getExitPointFor(commandObj* passenger) override;
    int getCentreSlot() override { return 7; }
    commandObj* releaseCargo(bool teleport) override;

    // Turns the point about the teleporter's position by its heading in whole degrees: 90, 180
    // and 270 turn it, every other heading leaves it as it is. y is kept.
    void alignExit(objpos& p);
    // Whether some friendly unit or building within 25 of the point has its range to it and a
    // clear line of sight.
    static bool canSeeDestination(game_object* asking, const objpos& point);
    // Milliseconds left on the charge.
    int getChargeTimeLeft();

    bool isCharged() const { return charged != 0; }
    bool areArmsRaised() const { return armsRaised != 0; }
    bool isPortalShown() const { return portalShown != 0; }
    oxCNode* getPortal() const { return portal; }
    oxCNode* getMarker() const { return marker; }
    oxCNode* getSpark(int i) const { return i == 0 ? sparkA : sparkB; }
    oxCNode* getLight() const { return light; }

    static constexpr int kStateCount = 7;
    static const stateHandler kStates[kStateCount];

  private:
    int chargeStep();
    int sendStep();
    int awaitAllClearStep();
    void bindNodes();
    void updateEffects();
    void restoreEffects();
    void moveArms(bool raise, oxAnimatorMode mode);
    void showPortal(bool open, oxAnimatorMode mode);
    bool armsFinished() const;
    bool portalFinished() const;

    uint8_t charged = 0;
    tiCCountdownTimer charge;
    uint8_t chargeStarted = 0;
    uint8_t armsRaised = 0;
    uint8_t portalShown = 0;
    oxCNode* portal = nullptr;
    oxCNode* armA = nullptr;
    oxCNode* armB = nullptr;
    oxCNode* sparkA = nullptr;
    oxCNode* sparkB = nullptr;
    oxCNode* light = nullptr;
    oxCNode* marker = nullptr;
    objpos entryPoint;
    objpos exitPoint;
};
