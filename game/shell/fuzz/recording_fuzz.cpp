// Fuzz target of the recorded game's reader: any bytes end with an answer; a file that reads is
// written back byte for byte (the form has one spelling of every recording), so that what the
// reader takes is what the recorder writes.
#include "shell/gamerecording.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "oxlockstep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    gameRecording::Recording recording;
    std::string error;
    if (!gameRecording::read(input, size, recording, error)) {
        if (error.empty()) {
            std::fprintf(stderr, "recording_fuzz: a refused file without a reason\n");
            std::abort();
        }
        return 0;
    }
    const std::vector<uint8_t> back = gameRecording::write(recording, error);
    if (back.size() != size || std::memcmp(back.data(), input, size) != 0) {
        std::fprintf(stderr, "recording_fuzz: a file that reads is written back otherwise (%s)\n",
                     error.c_str());
        std::abort();
    }
    return 0;
}
