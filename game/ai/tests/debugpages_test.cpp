// The resource manager's debug pages on the recording context: none on page 0, the five totals
// on page 1, each table's page after it, and the pages going round.
#include "ai/resourcemanager.h"

#include "ai/resourcetables.h"
#include "tests/support/frontend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class debugPages : public jxtest::FrontEndTest {
  protected:
    // The texts printed for the manager's current page.
    std::vector<std::string> page(aiResourceManager& manager) {
        context()->log().clear();
        manager.debugDraw();
        std::vector<std::string> texts;
        for (const oxtest::Call* call : context()->log().all("print"))
            texts.push_back(call->args);
        return texts;
    }
    static bool holds(const std::vector<std::string>& texts, const std::string& part) {
        for (const std::string& t : texts)
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(debugPages, EachPageShowsItsTableOnTheActiveContext) {
    aiResourceManager manager(nullptr);
    manager.requestBuildUnit(12, 3);
    manager.requestUpgrade(36);
    EXPECT_TRUE(page(manager).empty()) << "page 0 draws nothing";
    const struct {
        const char* title;
        std::vector<std::string> heads;
        size_t rows; // lines below the heads
    } pages[] = {
        {"Units:", {"Buildings:", "Repairs:", "Upgrades:", "Flags:", "value 3 pending 0"}, 0},
        {"Units :", {"Value", "Pending", "Waiting", "Priority", "Building", "Upgrade"}, 31},
        {"Buildings :", {"ConstRob", "Upgrade"}, 39},
        {"Repairs", {"Value", "Pending", "Waiting", "Priority"}, 39},
        {"Upgrades :", {"Upgrade"}, 40},
        {"Flags :", {"Value 0  Pending 0"}, 0},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.title);
        manager.nextDebugPage();
        const std::vector<std::string> texts = page(manager);
        EXPECT_TRUE(holds(texts, p.title));
        for (const std::string& head : p.heads)
            EXPECT_TRUE(holds(texts, head)) << head;
        if (p.rows)
            EXPECT_GE(texts.size(), p.rows + 3);
    }
    // The unit page's row of the wanted type shows its wish; the pages go round.
    manager.nextDebugPage();
    EXPECT_EQ(manager.getDebugPage(), 0);
    manager.nextDebugPage();
    manager.nextDebugPage();
    const std::vector<std::string> units = page(manager);
    bool wishShown = false;
    for (const std::string& t : units)
        wishShown = wishShown || t.find("      3        0") != std::string::npos;
    EXPECT_TRUE(wishShown);
}

} // namespace
