// The overlay's shapes and the screen texts of this frame as the widget tests read them back:
// the shapes in the order they were added, as boxes (kind, place, size, layer) and with their
// colour, and the texts with their place, layer and colour, for tables of what is expected.
#pragma once

#include "shell/fence.h"
#include "shell/gateway.h"

#include "oxcolour.h"

#include <cstdint>
#include <ios>
#include <ostream>
#include <string>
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

// The shape's draw colour as an ARGB word.
inline uint32_t shapeColour(const fenceShape* s) {
    return oxCColour(s->drawColour[0], s->drawColour[1], s->drawColour[2], s->drawColour[3])
        .getARGB();
}

struct writtenText {
    std::string text;
    int32_t x, y, layer;
    uint32_t colour;
    bool operator==(const writtenText&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const writtenText& w) {
    return out << "{" << w.text << " at " << w.x << "," << w.y << " layer " << w.layer << " "
               << std::hex << w.colour << std::dec << "}";
}

// The screen texts queued this frame, in order.
inline std::vector<writtenText> writtenTexts() {
    std::vector<writtenText> out;
    for (int32_t i = 0; i < screenTextCount; ++i)
        out.push_back({screenTexts[i].text, screenTexts[i].x, screenTexts[i].y,
                       screenTexts[i].layer, screenTexts[i].colourA.getARGB()});
    return out;
}

} // namespace jxtest
