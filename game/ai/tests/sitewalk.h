// The positions a construction site search from a start tests, worked out on their own from the
// gameplay generator as it stands: a spiral of growing steps from a jittered start, a position
// counting where the player owns the land, until 20 such positions or 100 moves. The tests and
// the benchmark place enemies on them to refuse every site.
#pragma once

#include "oxrandom.h"
#include "players/territory.h"
#include "shell/jx.h"
#include "world/objpos.h"

#include <vector>

namespace aitest {

inline std::vector<objpos> siteSearchWalk(objpos at, const player* owner) {
    oxCRandom r = gameRandom;
    int direction = int(r.get(0.0f, 3.999f));
    at.x += r.get(0.0f, 16.0f) - 8.0f;
    at.z += r.get(0.0f, 16.0f) - 8.0f;
    float step = 2.0f;
    std::vector<objpos> tested;
    for (int moves = 0, turns = 0; tested.size() < 20 && moves < 100;) {
        if (territory::isPositionOwnedBy(at, owner))
            tested.push_back(at);
        (direction == 0   ? at.z
         : direction == 1 ? at.x
         : direction == 2 ? at.z
                          : at.x) += direction < 2 ? step : -step;
        step += 1.5f;
        ++moves;
        if (++turns == 2) {
            turns = 0;
            direction = (direction + 1) % 4;
        }
    }
    return tested;
}

} // namespace aitest
