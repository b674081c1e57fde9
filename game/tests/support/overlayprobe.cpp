#include "tests/support/overlayprobe.h"

#include "catalogue/objsize.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "tests/support/journal.h"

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
        for (const fenceShape* s = fence::getLayerShapes(kTipLayer); s && !boxed; s = s->next)
            boxed = s->kind == fence::kOutline && s->x == t.x - 1 && s->y == t.y - 1;
        if (boxed)
            shown.push_back({t.text, t.x, t.y});
    }
    return shown;
}

std::vector<std::string> overlayDraws() {
    std::vector<std::string> draws;
    if (fence::getLayerShapes(8))
        draws.push_back("bars");
    if (auto* recording = dynamic_cast<oxtest::RecordingContext*>(renderContext))
        if (recording->log().count("drawRectangle") > 0)
            draws.push_back("at once");
    if (!journalOf("showRangeRingsAboveWater").empty())
        draws.push_back("rings above water");
    if (!journalOf("showRangeRings ").empty())
        draws.push_back("rings");
    if (!journalOf("showRallyLine").empty())
        draws.push_back("rally beam");
    return draws;
}

void clearOverlayDraws() {
    fence::clear();
    if (auto* recording = dynamic_cast<oxtest::RecordingContext*>(renderContext))
        recording->log().clear();
    clearJournal();
}

int centredToolTipX(const char* text, int x) {
    objsize size;
    theGateway.measureText(text, size, 0);
    const int width = int(size.x);
    return std::clamp(x - width / 2, 0, 640 - width);
}

} // namespace jxtest
