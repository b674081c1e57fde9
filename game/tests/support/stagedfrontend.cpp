// The staged front end of the benchmarks.
#include "tests/support/stagedfrontend.h"

#include "oxfile.h"
#include "oxkeywords.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "winwindow.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace jxtest {

bool openStagedFrontEnd(const char* title) {
    if (the3dEngine)
        return true;
    // The module folder is always overwritten (last argument 1), but the two driver settings use
    // 0, so a value already in the environment wins and a run by hand can choose another video
    // driver.
    setenv("JX_MODULE_DIR", (std::string(JX_STAGE_DIR) + "/bin").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::filesystem::current_path(std::string(JX_STAGE_DIR) + "/bin");
    if (!mainWindow)
        mainWindow = winCreate(title, 640, 480);
    // A window that exists already is kept and the title is then ignored. The screen is opened
    // only once there is a window.
    if (!mainWindow || !theGateway.openscreen())
        return false;
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/GfxData/Common/oxModels").c_str());
    return oxLoadKeywords();
}

} // namespace jxtest
