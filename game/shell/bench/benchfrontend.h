// The game's render front end opened once for the shell's benchmarks: the real driver,
// offscreen, on the staged data, with the program's working folder.
#pragma once

#include "shell/gateway.h"
#include "shell/jx.h"
#include "winwindow.h"

#include <cstdlib>
#include <filesystem>
#include <string>

inline bool openBenchFrontEnd() {
    static const bool opened = [] {
        setenv("JX_MODULE_DIR", (std::string(JX_STAGE_DIR) + "/bin").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        std::filesystem::current_path(std::string(JX_STAGE_DIR) + "/bin");
        mainWindow = winCreate("jx shell bench", 640, 480);
        return mainWindow && theGateway.openscreen();
    }();
    return opened;
}
