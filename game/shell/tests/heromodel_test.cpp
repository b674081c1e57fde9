// The first hero placed as a Psycho wears its own model: a fresh instance of the hero model slot
// that takes over the old node's host data, on the render front end with models of the test's.
#include "catalogue/objinfo.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxnode.h"
#include "oxscript.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/levelloader.h"
#include "shell/modelcache.h"
#include "tests/support/frontend.h"
#include "tests/support/playerstores.h"
#include "tests/support/playertable.h"
#include "testutil.h"
#include "world/gameobject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

class heroModel : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_NE(the3dEngine, nullptr);
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        ASSERT_TRUE(oxLoadKeywords());
        model(2, "psycho.oxs", "group");
        model(248, "kem_b.oxs", "switch");
        for (int n = 0; n <= 2; ++n)
            jxtest::playingPlayerAt(n, n == 0 ? 0 : 1);
    }
    void TearDown() override {
        // The objects (no live-object list owns them) give their nodes back while the front end
        // is still open.
        jxtest::deleteUnlistedObjects();
        FrontEndTest::TearDown();
    }
    void model(int slot, const char* file, const char* kind) {
        oxtest::writeBytes(file, std::string("scene ( )\n") + kind + " ( node ( name(\"" + file +
                                     "_root\") parent(\"scene\") ) )\n");
        preloadRecord r{slot, {}};
        std::strncpy(r.file, file, sizeof r.file - 1);
        ASSERT_TRUE(the3dEngine->loadModelSlot(r, true)) << file;
    }
    bool readLevel(const std::string& blocks) {
        std::ofstream("t.qlv") << "( level (\n" << blocks << "\n) )\n";
        oxCScript script;
        return script.openRead("t.qlv", true) && levelLoader::readLevel(&script);
    }
};

TEST_F(heroModel, TheFirstHeroAsAPsychoWearsTheHeroModel) {
    heroInfo::add("Kestrel", 0, 1, 300, 0, 0);
    heroInfo::add("Brand", 0, 1, 300, 0, 0);
    ASSERT_TRUE(readLevel(R"(objects (
        object ( objecttype("Psycho", 3, 0, 4) player(1) hero("x", heronamed, "Kestrel") )
        object ( objecttype("Psycho", 5, 0, 5) player(1) hero("x", heronamed, "Brand") )
        object ( objecttype("Psycho", 6, 0, 6) player(2) ) ))"));
    const auto& made = jxtest::playersObjects();
    ASSERT_EQ(made.size(), 3u);
    oxCNode* hero = made[0]->getNode();
    oxCNode* second = made[1]->getNode();
    oxCNode* plain = made[2]->getNode();
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(plain, nullptr);
    // A fresh instance of the hero slot's model, holding the old node's host data (its slot word).
    EXPECT_NE(hero->getNodeType(), plain->getNodeType());
    EXPECT_EQ(hero->getData(1), uintptr_t(2));
    EXPECT_FLOAT_EQ(hero->getTranslation().x, 3.0f);
    EXPECT_FLOAT_EQ(hero->getTranslation().z, 4.0f);
    // Both heroes are marked; only hero 0 changes its model.
    EXPECT_TRUE(hero->getLockFlag(2));
    EXPECT_TRUE(second->getLockFlag(2));
    EXPECT_EQ(second->getNodeType(), plain->getNodeType());
    EXPECT_FALSE(plain->getLockFlag(2));
}

} // namespace
