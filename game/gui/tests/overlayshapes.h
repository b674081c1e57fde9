// The overlay's shapes of this frame in the order they were added, for the widgets' tests: the
// table is filled from its start, so the first lies the count before the next free one.
#pragma once

#include "shell/fence.h"

#include <vector>

namespace jxtest {

inline std::vector<const fenceShape*> overlayShapes() {
    std::vector<const fenceShape*> out;
    const fenceShape* first = fence::getNextShape() - fence::getShapeCount();
    for (int i = 0; i < fence::getShapeCount(); ++i)
        out.push_back(first + i);
    return out;
}

} // namespace jxtest
