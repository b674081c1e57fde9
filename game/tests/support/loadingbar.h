// Watches the loading bar as the screen shows it: while a watch lives, the game's render context
// is a recording one (the test's own when one is open), and every redraw of the bar is read back
// from the rectangles it drew.
#pragma once

#include "recordingcontext.h"

#include <memory>
#include <vector>

class oxCRenderContext;

namespace jxtest {

class LoadingBarWatch {
  public:
    LoadingBarWatch();
    ~LoadingBarWatch();
    LoadingBarWatch(const LoadingBarWatch&) = delete;
    LoadingBarWatch& operator=(const LoadingBarWatch&) = delete;

    // The length (0..200) of the bar's progress at each redraw since the watch began, in order.
    std::vector<int> lengths() const;
    // The length the progress p draws.
    static int lengthOf(float p) { return int(p * 200.0f); }
    oxtest::RecordingContext& context() const { return *watched; }

  private:
    std::unique_ptr<oxtest::RecordingContext> own;
    oxtest::RecordingContext* watched = nullptr;
    oxCRenderContext* before = nullptr;
    size_t from = 0;
};

} // namespace jxtest
