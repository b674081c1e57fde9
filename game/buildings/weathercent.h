// weatherCentre: the building that carries the weather weapon: a lightning storm or a
// bombardment of falling bodies on a chosen ground position, and a stunning pulse around
// itself. All weather centres of one player share one charge countdown: firing any of them
// restarts the countdown of all.
#pragma once

#include "shell/timers.h"
#include "world/building.h"

#include "oxlist.h"
#include "oxvector.h"

#include <cstdint>
#include <vector>

class objectInfo;
class oxCNode;
struct lightningRun;

class weatherCentre : public building {
  public:
    static constexpr int32_t kType = 38;
    // The weapon record every weather centre's weapons come from.
    static constexpr int32_t kWeaponRecord = 133;
    static constexpr int kMaxPoints = 128;
    static constexpr int64_t kChargeTime = 240000;
    static constexpr int32_t kPulseMarkerModel = 251;
    // Strike modes.
    enum : int32_t { kIdle = -1, kLightning = 0, kBombardment = 1 };
    // Weapon indexes of the weapon record.
    enum : int { kLightningWeapon = 0, kBombardmentWeapon = 1, kPulseWeapon = 2 };

    // For the archive only.
    weatherCentre() = default;
    weatherCentre(const objpos& at, player* newOwner);
    // Not when the archive deletes it: the pulse marker and the strike's nodes go back.
    ~weatherCentre() override;

    void serialize(poCArchive& archive, bool loading) override;
    // The weapon record and the pulse marker again.
    void restoreAfterLoad() override;
    int update() override;
    int executeOrder() override;
    int getCentreSlot() override { return 6; }

    // Milliseconds left on the weather weapon's charge countdown; above 0 it may not attack.
    int64_t getChargeTimeLeft();
    // The strike order: the target, the mode from the combat component's weapon mount, the
    // attack state pending, and every finished centre of the owner charging again.
    void beginStrike(const objpos& target);
    // The strike's points around the target (and with nodes, a falling body for each); the
    // strike becomes active and its timer starts.
    void chooseStrikePoints(bool withNodes);
    // The pulse order: only with a full charge at work.
    void startPulse();

    // The state handlers: the pulse's damage while the marker plays; one step of the strike.
    int workState();
    int attackState();

    // The number of strike points of the weapon (its shots, held to 1..128).
    int pointCount(int weapon) const;
    // The splash radius of a landing body: the bombardment's damage radius / (N / 8), the
    // divisor at least 1.
    float landingRadius() const;

    tiCCountdownTimer strikeTimer;
    tiCCountdownTimer chargeTimer;
    objectInfo* weaponInfo = nullptr;
    objpos targetPosition;
    int32_t strikeMode = kIdle;
    bool strikeActive = false;
    oxCVector3d strikePoints[kMaxPoints];
    oxCNode* strikeNodes[kMaxPoints] = {};
    int32_t strikeTargets[kMaxPoints] = {};
    // The lightning segments (pairs of ends) of the last three drawing passes.
    oxCList<oxCVector3d> newestSegments;
    oxCList<oxCVector3d> middleSegments;
    oxCList<oxCVector3d> oldestSegments;
    oxCNode* pulseMarker = nullptr;

    static constexpr int kStateCount = 5;
    static const stateHandler kStates[kStateCount];

  private:
    void lightningStep();
    void bombardmentStep();
    // The segments of the last three passes as fading triangles (a run for each list that has
    // any, oldest first), the lists aged; then the run of this pass's bolts, empty.
    void drawFadingSegments(std::vector<lightningRun>& runs);
    // A bolt's segments as lines in the run of the bolts, and into the newest list.
    void drawBolt(int index, int64_t age, lightningRun& bolts);
    void strikeBolt(int index);
    void endStrike();
    // Every finished weather centre of the owner (and this one) charges again from ms.
    void restartCharges(int64_t ms, bool includeSelf);
    void makePulseMarker();
    // A falling body's node at the point: types 221/222 over a target, 223/224 on open ground.
    oxCNode* makeStrikeNode(int index, bool firstOfPair);
    void returnStrikeNodes();
};

// ---- Used by the tests and the benchmarks ----
// The next bombardment sound of every weather centre (168..171).
int32_t nextBombardmentSound();
void resetBombardmentSound();
// ---- End of the tests and the benchmarks ----
