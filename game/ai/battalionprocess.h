// Battalion processing: the work a battalion does on its own (filling itself from the pool and
// by orders, its rally point, its members' orders, its frame step, a stalled flag capture, the
// hand-over of a flag grab, the end of a construction). Its operations are the battalion's
// (ai/battalion.h); here are the periods that spread the work over the frames.
#pragma once

#include "ai/battalion.h"

#include <cstdint>

namespace battalionProcess {

// At most one extra order per battalion in each of these periods (ms of game time).
constexpr int32_t kGatheringGuardMs = 250;
constexpr int32_t kRetargetMs = 500;
constexpr int32_t kOpportunisticAttackMs = 2500;
// An attack's members still idle this long after the job was queued are sent at the target.
constexpr int32_t kAttackStragglersMs = 2000;
// How long a flag capture may stall before it takes idle units, by the owner's attack stance.
constexpr int32_t captureStallLimitMs(int32_t attackStance) {
    return attackStance == 1 ? 60000 : attackStance == 3 ? 180000 : 120000;
}

} // namespace battalionProcess
