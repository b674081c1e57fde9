// The game's front end on the real driver, offscreen, in a game root of the test's own (the
// staged data linked in), and the screen grabbed as the game's screenshot takes it: what the
// golden-image tests of the shell draw on.
#pragma once

#include "golden.h"
#include "oximage.h"
#include "oxmovie.h"
#include "oxrendercontext.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "testutil.h"
#include "winwindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace jxtest {

class realDriverTest : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        oxtest::GameRootTest::SetUp();
        const char* old = std::getenv("JX_MODULE_DIR");
        oldModules = old ? old : "";
        setenv("JX_MODULE_DIR", (std::string(JX_STAGE_DIR) + "/bin").c_str(), 1);
        mainWindow = winCreate("jx golden", 640, 480);
        ASSERT_NE(mainWindow, nullptr);
        ASSERT_TRUE(theGateway.openscreen());
    }
    void TearDown() override {
        theGateway.closeScreen();
        theGateway.frameBegun = false;
        if (mainWindow)
            winDestroy(mainWindow);
        mainWindow = nullptr;
        setenv("JX_MODULE_DIR", oldModules.c_str(), 1);
        oxtest::GameRootTest::TearDown();
    }
    // The shipped skirmish level loaded as the game loads it, drawn, its intro seen, the game
    // running; false when it cannot be loaded.
    static bool loadShippedLevel() {
        C3dEngine* engine = the3dEngine;
        engine->setGameSearchPaths();
        if (!engine->loadLevelScene("demo02.qlv.map", false))
            return false;
        engine->renderSuspended = false;
        GAME_STATE = GAME_RUNNING;
        engine->movie->setMode(oxANIMATOR_FINISHED);
        return true;
    }
    // The screen as the game's screenshot takes it: an image grabbed from the frame.
    static dx8golden::Picture grab() {
        dx8golden::Picture p;
        oxCImage* image = renderContext->createImage(oxCName("grab"));
        if (!image)
            return p;
        image->setSize(renderContext->getScreenWidth(), renderContext->getScreenHeight());
        image->grabScreen(0, 0);
        p.width = image->getWidth();
        p.height = image->getHeight();
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                p.pixels.push_back(image->getPixel(x, y).getARGB() | 0xFF000000u);
        renderContext->destroyImage(image);
        return p;
    }

  private:
    std::string oldModules;
};

} // namespace jxtest
