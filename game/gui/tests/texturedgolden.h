// The real driver offscreen with the shared textures and the overlay's GUI bitmaps loaded, in
// the front end's state (the state in which bitmaps are shown), for the GUI's golden images.
#pragma once

#include "buildings/sharedtextures.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/tests/realdriver.h"

namespace jxtest {

class texturedGuiTest : public realDriverTest {
  protected:
    // The front end's search paths, or the game's.
    explicit texturedGuiTest(bool frontEndPaths) : frontEndPaths(frontEndPaths) {}
    void SetUp() override {
        realDriverTest::SetUp();
        if (HasFatalFailure())
            return;
        if (frontEndPaths)
            the3dEngine->setFrontEndSearchPaths();
        else
            the3dEngine->setGameSearchPaths();
        loadSharedTextures(the3dEngine->scene);
        fence::loadBitmaps(1);
        GAME_STATE = GAME_FRONTEND;
    }
    void TearDown() override {
        fence::clear();
        realDriverTest::TearDown();
    }

  private:
    bool frontEndPaths;
};

// The same, on the front end's paths with the staged fonts loaded, for widgets that write.
class texturedTextGuiTest : public texturedGuiTest {
  protected:
    texturedTextGuiTest() : texturedGuiTest(true) {}
    void SetUp() override {
        texturedGuiTest::SetUp();
        if (HasFatalFailure())
            return;
        theGateway.loadFonts();
        for (int i = 0; i < kFontCount; ++i)
            ASSERT_NE(fonts[i], nullptr) << i;
    }
    void TearDown() override {
        theGateway.flushTextQueue();
        theGateway.releaseFonts();
        texturedGuiTest::TearDown();
    }
};

} // namespace jxtest
