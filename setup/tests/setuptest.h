// The fixture of the set-up program's dialog and profile tests: a game root of the test's own
// on the staged data, "options.qed" registered as the program registers it, the icon offered,
// no scripted steps left from another test, and made-up display adapters when a test asks
// for them (the real ones otherwise).
#pragma once

#include "dlgscript.h"
#include "gfxtesthooks.h"
#include "gui/settings/qopnsymbols.h"
#include "oxshadow.h"
#include "profilewindow.h"
#include "setupresources.h"
#include "syspath.h"
#include "testutil.h"
#include "winmessagebox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class SetupTest : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        ASSERT_TRUE(sys::registerWritable(QOPN_OPTIONS_FILE));
        registerSetupIcon();
        dlgClearSteps();
        dlgClearInputMessage();
        winTestResetBoxes();
        profileAbort = false;
        oxCShadow::setSunLight(nullptr);
    }
    void TearDown() override {
        dlgClearSteps();
        gfxTestSetAdapters({});
        oxCShadow::setSunLight(nullptr);
        GameRootTest::TearDown();
    }
    static void queue(const std::string& script) {
        std::string error;
        ASSERT_TRUE(dlgQueueScript(script.c_str(), error)) << error;
    }
    // A made-up adapter with the modes given (each in 16 and 32 bits).
    static gfxTestAdapter adapter(const char* description,
                                  std::vector<std::pair<uint32_t, uint32_t>> sizes) {
        gfxTestAdapter a = gfxTestDefaultAdapter();
        a.description = description;
        a.modes.clear();
        for (auto [w, h] : sizes) {
            a.modes.push_back({w, h, 60, gfxFmtR5G6B5});
            a.modes.push_back({w, h, 60, gfxFmtX8R8G8B8});
        }
        return a;
    }
    std::filesystem::path saved() const { return home / "bin" / QOPN_OPTIONS_FILE; }
    std::string savedText() const { return oxtest::readBytes(saved()); }
    void readme(const char* name) const { oxtest::writeBytes(root / "bin" / name, "readme\n"); }
};
