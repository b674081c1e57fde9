// The game's error object and its sinks: every folder of the game reports its diagnostics
// through gameError ("Jx"), built before the main function with a debugger sink and a log-file
// sink on "c:\lanternGuide.log" (in the user folder). eCErrorSinkDisplayInGame is an extra sink
// that appends each message to "c:\lanternError.txt"; the game does not install it.
#pragma once

#include "eErrorSink.h"

extern eCError gameError;

class eCErrorSinkDisplayInGame : public eCErrorSink {
  public:
    ~eCErrorSinkDisplayInGame() override;
    // Opens the file for appending, writes the text unchanged, flushes and closes it.
    void outputString(int level, const char* text) override;
};
