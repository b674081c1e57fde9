// The overlay's shapes of this frame as the widget tests read them back: in the order they were
// added, and as boxes (kind, place, size, layer) that tables of expected shapes compare with.
#pragma once

#include "shell/fence.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace jxtest {

// The table is filled from its start, so the first lies the count before the next free one.
inline std::vector<const fenceShape*> overlayShapes() {
    std::vector<const fenceShape*> out;
    const fenceShape* first = fence::getNextShape() - fence::getShapeCount();
    for (int i = 0; i < fence::getShapeCount(); ++i)
        out.push_back(first + i);
    return out;
}

struct shapeBox {
    int32_t kind, x, y, width, height, layer;
    bool operator==(const shapeBox&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const shapeBox& b) {
    return out << "{kind " << b.kind << " at " << b.x << "," << b.y << " size " << b.width << "x"
               << b.height << " layer " << b.layer << "}";
}

inline std::vector<shapeBox> overlayBoxes() {
    std::vector<shapeBox> out;
    for (const fenceShape* s : overlayShapes())
        out.push_back({s->kind, s->x, s->y, s->width, s->height, s->layer});
    return out;
}

} // namespace jxtest
