// The front end of a benchmark: the real driver offscreen on the staged program folder (the
// working folder becomes its bin/), a 640 x 480 main window, the staged symbols and models on the
// file paths and the keywords loaded. For programs run by hand; tests use FrontEndTest.
#pragma once

namespace jxtest {

// Opens it once (the window gets the title); later calls answer whether the engine is open.
bool openStagedFrontEnd(const char* title);

} // namespace jxtest
