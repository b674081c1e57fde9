// The environment of the driver's benchmarks, set before they run so that a bare run of the
// program finds what the build staged beside it: the render device loads the staged driver
// module from the stage's bin folder (unless JX_MODULE_DIR names another), headless.
#include <cstdlib>
#include <string>

namespace {

const bool environmentSet = [] {
    setenv("JX_MODULE_DIR", (std::string(JX_STAGE_DIR) + "/bin").c_str(), 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return true;
}();

} // namespace
