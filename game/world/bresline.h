// bresline: the time-driven straight-line mover of the projectiles. It moves a point from a
// start to an end position at 0.000625 x speed world units per millisecond of game time, and
// carries what it overshot the end by into the next segment when that one is started with
// normalising, so that a chain of segments keeps a steady pace.
#pragma once

#include "poPersistence.h"
#include "shell/timers.h"
#include "world/objpos.h"

#include <cstdint>

class bresline : public poCPersistence {
  public:
    bresline() = default;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // A new segment from `from` to `to`. Equal end points or speed 0 leave the line not moving
    // and change nothing else. With normalise the movement begins the carried overshoot beyond
    // from, along the segment.
    void start(const objpos& from, const objpos& to, float speed, bool normalise);
    // The position now (into out, and returned). Once the end is passed: the end, not moving,
    // the distance overshot kept. Before any valid start: current, unchanged.
    objpos& advanceByTime(objpos& out);
    // The heading of the movement in 256ths of a turn: 64 along +x, 128 along +z.
    int getDirectionByte();
    void getCurrentPosition(objpos& out) { out = current; }

    bool isMoving() const { return moving != 0; }
    void stop() { moving = 0; }

    objpos end;
    float velocity[3] = {};
    objpos delta;
    float origin[3] = {};
    objpos current;
    int32_t moving = 0;
    float overshoot = 0.0f;
    // Measures the game time since the start.
    tiCCountdownTimer stopwatch;
    float rate = 0.0f;
    float progress = 0.0f;
    bool started = false;
};
