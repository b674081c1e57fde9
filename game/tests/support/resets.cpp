// The reset registry and the listener that runs it before every test.
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <vector>

#include "oxlockstep.h"

namespace jxtest {

namespace {

struct Entry {
    const char* name;
    ResetFunction function;
};

std::vector<Entry>& registry() {
    static std::vector<Entry> entries;
    return entries;
}

class ResetListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { resetAll(); }
};

// Installed once, before the first test starts.
bool installListener() {
    testing::UnitTest::GetInstance()->listeners().Append(new ResetListener);
    return true;
}

} // namespace

Reset::Reset(const char* name, ResetFunction function) {
    static const bool installed = installListener();
    (void)installed;
    registry().push_back({name, function});
}

void resetAll() {
    for (const Entry& e : registry())
        e.function();
}

} // namespace jxtest
