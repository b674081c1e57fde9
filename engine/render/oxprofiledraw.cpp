// The profiler statistics display.
#include "oxprofiledraw.h"

#include "oxfont.h"
#include "oxprofile.h"
#include "oxrendercontext.h"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace {

// A monotonic tick count standing in for the processor's time-stamp counter: only differences
// between frames are used.
uint64_t profileTicks() {
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

} // namespace

void oxProfileDraw(oxCRenderContext* context) {
    // The frame is the time between two successive calls, so this is meant to run once per frame.
    const uint64_t now = profileTicks();
    const uint64_t frame = now - oxProfileFrameStart;
    oxProfileFrameStart = now;

    // Rolls the totals over before the early returns below, so counts do not pile up across frames
    // when there is no context or font.
    for (oxProfileStats& s : oxProfileData) {
        // 250 ticks in a frame of 1000 give 25.0; a frame of zero length gives 0 instead of a
        // division by zero.
        s.percent = frame ? float(double(s.ticks) / double(frame) * 100.0) : 0.0f;
        s.ticks = 0;
        for (int k = 0; k < 2; ++k) {
            s.lastCounter[k] = s.counter[k];
            s.counter[k] = 0;
        }
    }

    if (!context)
        return;
    oxCFont* font = context->getFont(0);
    if (!font)
        return;
    context->selectFont(font);
    font->setShadow(false, oxCColour(0, 0, 0, 255));

    // Sections 1..8, busiest first; equal shares keep the table order.
    int order[oxPROFILE_SECTIONS - 1];
    for (int i = 1; i < oxPROFILE_SECTIONS; ++i)
        order[i - 1] = i;
    std::stable_sort(std::begin(order), std::end(order), [](int a, int b) {
        return oxProfileData[a].percent > oxProfileData[b].percent;
    });

    int y = 130;
    for (int i : order) {
        const oxProfileStats& s = oxProfileData[i];
        // A section is listed if it took at least 1 percent or its first counter reached 100.
        if (!(s.percent >= 1.0f) && s.lastCounter[0] <= 99)
            continue;
        context->print(0, y, "%s ", oxProfileSections[i].name);
        context->print(96, y, "= %3.3f", double(s.percent));
        context->print(144, y, "= %7d --hits", s.lastCounter[1]);
        context->print(240, y, "= %7d %s", s.lastCounter[0], oxProfileSections[i].text);
        // Advances only after a printed section, so skipped ones leave no gap.
        y += 12;
    }
}
