// A model of the world tests' fixtures (world/tests/data) read into a scene, as the model
// database reads the staged ones: with the engine's keywords from the staged symbols.
#pragma once

#include "oxfile.h"
#include "oxkeywords.h"
#include "oxname.h"
#include "oxscene.h"
#include "oxscript.h"
#include "tests/support/stagedeffects.h"

#include <gtest/gtest.h>

#include <string>

namespace jxtest {

// The node named root after reading the fixture file into the scene; null (and a failed
// expectation) when it cannot be read.
inline oxCNode* readFixtureModel(oxCScene& scene, const char* file, const char* root) {
    addSearchPathOnce(std::string(JX_STAGE_DIR) + "/Symbols");
    const std::string path = std::string(JX_TEST_DATA_DIR) + "/" + file;
    oxCScript script;
    EXPECT_TRUE(oxLoadKeywords()) << "the engine's keywords";
    EXPECT_TRUE(script.openRead(path.c_str(), true)) << path;
    EXPECT_TRUE(scene.readScript(&script)) << path;
    oxCNode* found = scene.findNode(oxCName(root));
    EXPECT_NE(found, nullptr) << root << " in " << file;
    return found;
}

} // namespace jxtest
