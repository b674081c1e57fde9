// The recording context opened once for the GUI benchmarks, with fixed glyph sizes so the texts
// measure the same on every machine.
#pragma once

#include "shell/gateway.h"
#include "shell/textwriter.h"

#include "recordingcontext.h"
#include "recordingfont.h"

#include <cstdlib>
#include <string>

namespace guibench {

inline bool openRecordingScreen() {
    static const bool opened = [] {
        const std::string moduleDir = std::string(JX_STAGE_DIR) + "/" + OXTEST_MODULE_DIR;
        setenv("JX_MODULE_DIR", moduleDir.c_str(), 1);
        if (!theGateway.openscreen())
            return false;
        theGateway.loadFonts();
        static const int kSizes[kFontCount] = {8, 12, 16, 24, 32};
        for (int i = 0; i < kFontCount; ++i)
            if (auto* f = dynamic_cast<oxtest::RecordingFont*>(fonts[i]))
                f->setGlyphs(8, kSizes[i]);
        for (int i = 0; i < kFontCount; ++i)
            textWriter::forFont(i)->refreshMetrics();
        return dynamic_cast<oxtest::RecordingContext*>(renderContext) != nullptr;
    }();
    return opened;
}

} // namespace guibench
