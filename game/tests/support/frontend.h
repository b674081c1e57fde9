// The render front end opened for a test as the game opens it, on the test driver module (the
// recording context): the engine front object, the 2-D window and viewports, and the five fonts
// with glyphs of their own (every glyph 8 wide, the line as tall as the font's size), in a
// working folder of the test's own. Closed again afterwards.
#pragma once

#include "oxrendercontext.h"
#include "recordingcontext.h"
#include "recordingfont.h"
#include "testutil.h"

namespace jxtest {

class FrontEndTest : public oxtest::TempDirTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    oxtest::RecordingContext* context() const;
    oxtest::RecordingFont* font(int id) const;
    // Gives every font glyphs of this width (and the font's size as height) and measures the
    // writers again.
    void setGlyphWidth(int width);
};

} // namespace jxtest
