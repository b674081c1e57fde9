// disruptEffect: the disrupter's ground wave (object type 78). A front that travels over the
// terrain from where the disruptor projectile ended, narrows where the ground at its ends is
// uneven, lifts a ridge of terrain along its leading edge (one ridge in the whole game: each
// wave's update lowers the last one first) and drains its damage, once per step, from every
// command object strictly inside its 0.8-deep rectangle. It ends when its lifetime runs out, when
// it has narrowed below 0.5, or when its centre leaves the map.
#pragma once

#include "shell/timers.h"
#include "world/gameobject.h"

#include "oxvector.h"

#include <cstdint>
#include <vector>

class disruptEffect : public game_object {
  public:
    static constexpr int32_t kType = 78;
    // Ground heights (in map units) differing more than this from the centre's are uneven.
    static constexpr float kUneven = 2.25f;
    // Per failed end probe: the front moves this share of its width away and keeps 0.9 of it.
    static constexpr float kShift = 0.05f;
    static constexpr float kNarrowing = 0.9f;
    static constexpr float kMinWidth = 0.5f;
    // Half the rectangle's depth; the leading edge lies this far ahead of the centre.
    static constexpr float kHalfDepth = 0.4f;
    // The ridge stands this many map units above the cached ground.
    static constexpr int kRidgeOffset = 32;
    // Steps per second of game time.
    static constexpr int kStepsPerSecond = 30;

    disruptEffect(const objpos& position, player* owner);
    // For the archive only.
    disruptEffect();
    // Lowers the ridge (whichever wave lifted it), unless the archive deletes what it made.
    ~disruptEffect() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    int executeOrder() override { return 0; }
    // The steps of the last frame; 1 (delete) when the wave has ended.
    int update() override;

    void setShooter(int32_t handle) { shooterHandle = handle; }
    // Sets off the front: the horizontal direction normalised (a zero one kept), the width as
    // given, speed x 0.01 per step, the lifetime in tenths of a second (truncated), the damage.
    void launch(const oxCVector3d& direction, float width, float speed, float lifetime,
                float damage);

    // One step: advance, narrow at uneven ends, move, damage. False when the wave ended.
    bool step();

    // ---- The height cache and the ridge, shared by every wave ----
    // The ground heights of the map in play, as filled while a wave lives; empty without a map.
    static const std::vector<uint16_t>& heightCache();
    // The cache's side in points (the map's grid points a side); 0 when empty.
    static int cacheSide();
    // Whether a ridge stands, and its ends.
    static bool ridgeRaised();
    static oxCVector3d ridgeStart();
    static oxCVector3d ridgeEnd();
    // Lowers the standing ridge, if any.
    static void lowerRidge();
    // The grid points the ridge line between the two ends sets (the start being the end of the
    // smaller z), in walking order; points outside the cache are left out.
    static std::vector<std::pair<int, int>> ridgePoints(float x1, float z1, float x2, float z2);

    // Saved.
    float damage = 0.0f;
    float width = 0.0f;
    float speed = 0.0f;
    tiCCountdownTimer lifetime;
    int32_t shooterHandle = -1;
    oxCVector3d direction;

  private:
    // Applies the direction's heading and the width to the node.
    void orientNode();
    // The damage of one step over the rectangle at p.
    void damageRectangle(float x, float z, float c, float s, float h);
    // Whether this wave counts toward the cache's users.
    bool counted = false;
    // Game time not yet stepped, in thousandths of a step (not saved).
    int64_t stepTime = 0;
};
