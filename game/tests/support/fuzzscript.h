// The script file a game fuzz target reads its input from: one per process in the working
// folder, removed at exit, with the staged symbol files in the engine's search path.
#pragma once

#include "oxfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace jxtest {

class FuzzScript {
  public:
    // Once per process: the file is "<stem>_<pid><extension>".
    static bool setUp(const char* stem, const char* extension) {
        std::snprintf(buffer(), kNameSize, "%s_%d%s", stem, int(getpid()), extension);
        std::atexit(removeFile);
        oxCFile::resetPaths();
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        return true;
    }

    static const char* name() { return buffer(); }

    // A target that cannot write its input would test nothing: it stops.
    static void write(const uint8_t* input, size_t size) {
        FILE* f = std::fopen(name(), "wb");
        if (!f)
            std::abort();
        std::fwrite(input, 1, size, f);
        std::fclose(f);
    }

  private:
    static constexpr size_t kNameSize = 64;

    // A plain buffer: it outlives the handler that removes the file at exit.
    static char* buffer() {
        static char name[kNameSize];
        return name;
    }

    static void removeFile() { std::remove(buffer()); }
};

} // namespace jxtest
