// An error sink that keeps every message it is given, for tests that read what the game's error
// object reported.
#pragma once

#include "eErrorSink.h"

#include <string>
#include <vector>

namespace jxtest {

struct CaptureSink : eCErrorSink {
    std::vector<std::string> lines;
    void outputString(int, const char* text) override { lines.push_back(text); }
};

} // namespace jxtest
