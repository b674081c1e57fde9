// The opened front end of the game's tests.
#include "tests/support/frontend.h"

#include "shell/c3dengine.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/textwriter.h"

namespace jxtest {

void FrontEndTest::SetUp() {
    oxtest::TempDirTest::SetUp();
    // A failed open ends SetUp here, before the fonts are loaded.
    ASSERT_TRUE(theGateway.openscreen());
    theGateway.loadFonts();
    setGlyphWidth(8);
    // Drops whatever opening and loading recorded, so a test's log holds only its own calls.
    context()->log().clear();
}

void FrontEndTest::TearDown() {
    theGateway.flushTextQueue();
    fence::clear();
    theGateway.releaseFonts();
    theGateway.closeScreen();
    // Cleared by hand, so a test that stopped in mid-frame leaves no begun frame to the next.
    theGateway.frameBegun = false;
    oxtest::TempDirTest::TearDown();
}

oxtest::RecordingContext* FrontEndTest::context() const {
    return dynamic_cast<oxtest::RecordingContext*>(renderContext);
}

oxtest::RecordingFont* FrontEndTest::font(int id) const {
    // The range check comes first, so a bad id gives null instead of reading outside the array.
    return id >= 0 && id < kFontCount ? dynamic_cast<oxtest::RecordingFont*>(fonts[id]) : nullptr;
}

void FrontEndTest::setGlyphWidth(int width) {
    static const int kSizes[kFontCount] = {8, 12, 16, 24, 32};
    for (int i = 0; i < kFontCount; ++i)
        if (oxtest::RecordingFont* f = font(i))
            f->setGlyphs(width, kSizes[i]);
    // Only after the fonts have their new glyphs, or the writers would measure the old ones.
    for (int i = 0; i < kFontCount; ++i)
        textWriter::forFont(i)->refreshMetrics();
}

} // namespace jxtest
