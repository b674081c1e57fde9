// The game's error object and the in-game sink.
#include "mission/errorsinks.h"

#include "syspath.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

// Builds the game's error object during static initialization and implements a file sink that
// ignores the level and silently drops messages it cannot write.
eCError gameError("Jx", new eCErrorSinkDebugger,
                  new eCErrorSinkLogfile("c:\\lanternGuide.log", false), nullptr);

eCErrorSinkDisplayInGame::~eCErrorSinkDisplayInGame() = default;

void eCErrorSinkDisplayInGame::outputString(int, const char* text) {
    std::string native;
    if (!text || !sys::mapPath("c:\\lanternError.txt", sys::PathUse::Write, native))
        return;
    // Mode "a+" creates a missing file and keeps earlier messages.
    FILE* file = std::fopen(native.c_str(), "a+");
    if (!file)
        return;
    std::fputs(text, file);
    std::fflush(file);
    std::fclose(file);
}
