// The input context: made only for the version it knows, on the window stand-in's events.
#include "inpcontext.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(inputContext, IsMadeForItsOwnVersionOnly) {
    const struct {
        uint32_t version;
        inpResult result;
    } cases[] = {
        {0x0700, inpOk},          {0x0500, inpOldVersion},  {0x06FF, inpOldVersion},
        {0x0701, inpBetaVersion}, {0x0800, inpBetaVersion},
    };
    for (const auto& c : cases) {
        inpResult result = inpNoInput;
        inpContext* context = inpCreateContext(c.version, &result);
        EXPECT_EQ(result, c.result) << std::hex << c.version;
        EXPECT_EQ(context != nullptr, c.result == inpOk) << std::hex << c.version;
        EXPECT_EQ(inpContextVersion(context), c.result == inpOk ? c.version : 0u);
        EXPECT_GT(std::strlen(inpResultText(result)), 0u);
        inpReleaseContext(context);
    }
    // The result may be left out.
    inpReleaseContext(inpCreateContext(0x0700, nullptr));
    inpReleaseContext(nullptr);
}

} // namespace
