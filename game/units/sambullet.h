// The guided surface-to-air missile: shots of the kinds 132 (the SAM site's) and 129 (the
// missile ship's), both of type 132 on the type record of 129. A large missile flies a curved
// path of five waypoints to 4 above its target and bursts at its end into ten sub-munitions
// that fall in a ring, with an effect at the burst point; a missile shot down bursts without
// them.
#pragma once

#include "world/shot.h"

#include <cstdint>

class commandObj;

class samBullet : public genericBullet {
  public:
    static constexpr int32_t kType = 132;
    // The record every such missile takes its values from.
    static constexpr int32_t kRecordType = 129;
    static constexpr int kSubmunitions = 10;
    // The effect model of the burst.
    static constexpr int kBurstEffect = 277;
    // The flight phases: climb, cruise, home (the straight flight of a missile that is no large
    // missile) and expire.
    enum : int32_t { kClimb = 0, kCruise = 1, kHome = 2, kExpire = 3 };

    samBullet(commandObj* shooter, int32_t weapon);
    // For the archive only; anywhere else it reports the misuse.
    samBullet() = default;
    // The burst (not while the archive deletes what it made).
    ~samBullet() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // The five-waypoint "sampath" path above the missile's node, started after a delay of up
    // to 0.6 s from the gameplay generator; phase 3.
    void createFlightPath() override;
    int update() override;
    sob* getLockedTarget() override;
    bool isHoming() override { return homing; }

    int climb();
    int cruise();
    int home();
    int expire();

    // Saved, read by nothing.
    objpos sparePosition;
    int32_t spareWord = 0;
    uint8_t spareBytes[4] = {};
    bool spareFlag = false;
    // Seconds of the path flown when saved (negative while its start delay runs): the path's
    // record holds no start time, and a loaded missile goes on from its place.
    float flightTime = 0.0f;
    // The shooter's ordered target at launch.
    int32_t lockedTarget = 0;
    // 8-way direction of the straight phases.
    int32_t directionIndex = 0;
    objpos aimPosition;
    int32_t phase = kClimb;
    bool homing = false;

  private:
    // The path node the missile's node hangs under; null none.
    oxCNode* flightPathNode() const;
    // Moves the node along the running segment; true once the segment has ended.
    bool followLine();
    void burst();
};
