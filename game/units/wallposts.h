// The construction robot's wall chains: each click of a wall placement adds a post
// (constRob::addWallPost, declared with the robot in const_rob.h); what callers read of its answer.
#pragma once

#include <cstdint>

// The low byte of constRob::addWallPost's answer when the click closed the chain into a ring (the
// pointer then sends no build move).
constexpr int32_t kWallRingClosed = 1;
