/*
 * Reads back what the overlays left in the game's shared drawing state and turns it into short
 * lists that a test can compare. Clearing before a frame empties or hides what overlayDraws looks
 * at, so that what it finds afterwards comes from that frame.
 */
#include "tests/support/overlayprobe.h"

#include "buildings/effectcleanup.h"
#include "buildings/effectmodels.h"
#include "catalogue/objsize.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "tests/support/journal.h"
#include "tests/support/stagedeffects.h"

#include "oxnode.h"
#include "recordingcontext.h"

#include <algorithm>

#include "oxlockstep.h"

namespace jxtest {

std::vector<shownToolTip> shownToolTips() {
    constexpr int16_t kTipLayer = 1014;
    std::vector<shownToolTip> shown;
    for (int i = 0; i < screenTextCount; ++i) {
        const screenText& t = screenTexts[i];
        if (t.layer != kTipLayer || !t.text)
            continue;
        bool boxed = false;
        // A text counts as a tip only with an outline starting one pixel up and left of it: text
        // at (100, 50) needs one at (99, 49). Other texts on the layer are left out.
        for (const fenceShape* s = fence::getLayerShapes(kTipLayer); s && !boxed; s = s->next)
            boxed = s->kind == fence::kOutline && s->x == t.x - 1 && s->y == t.y - 1;
        if (boxed)
            shown.push_back({t.text, t.x, t.y});
    }
    return shown;
}

namespace {

// A ring of the set stands somewhere (placed with a radius and not hidden).
bool ringsShown(int set) {
    for (int r = 0; r < 3; ++r) {
        const placedRing ring = placedRingOf(set, r);
        if (ring.radius > 0.0f && !ring.hidden)
            return true;
    }
    return false;
}

} // namespace

// The names come in this fixed order, whatever order the things were drawn in. Direct rectangles
// are seen only through a recording context; with another one "at once" is never reported.
std::vector<std::string> overlayDraws() {
    std::vector<std::string> draws;
    if (fence::getLayerShapes(8))
        draws.push_back("bars");
    if (auto* recording = dynamic_cast<oxtest::RecordingContext*>(renderContext))
        if (recording->log().count("drawRectangle") > 0)
            draws.push_back("at once");
    if (ringsShown(0))
        draws.push_back("rings above water");
    if (ringsShown(1))
        draws.push_back("rings");
    if (oxCNode* beam = rallyLineNode(); beam && !beam->getOption(OX_NODE_HIDDEN))
        draws.push_back("rally beam");
    return draws;
}

// The journal is emptied too, so notes a test still needs must be read before this call.
void clearOverlayDraws() {
    fence::clear();
    // As every game update does.
    hideRallyLine();
    // Only this frame's placement shows a ring again.
    for (int set = 0; set < 2; ++set)
        for (int r = 0; r < 3; ++r) {
            oxCList<oxCNode*>& models = rangeRing(set, r);
            for (int i = 0; i < models.count; ++i)
                models[i]->setOption(OX_NODE_HIDDEN);
        }
    if (auto* recording = dynamic_cast<oxtest::RecordingContext*>(renderContext))
        recording->log().clear();
    clearJournal();
}

int centredToolTipX(const char* text, int x) {
    objsize size;
    theGateway.measureText(text, size, 0);
    const int width = int(size.x);
    // With a width of 100, x 320 gives 270, x 10 gives 0 instead of -40, and x 630 gives 540
    // instead of 580. The text must be no wider than 640, since std::clamp needs its lower bound
    // not above the upper.
    return std::clamp(x - width / 2, 0, 640 - width);
}

} // namespace jxtest
