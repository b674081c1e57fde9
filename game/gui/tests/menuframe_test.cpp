// What frames a menu: the title strip's widgets cut from GUI texture 5, the title image's width,
// minimising and restoring with the componants, the strip's hit test and its buttons under the
// pointer (tool tips, toggling, docking after a minimise), the eight-piece border; the two 3-D
// frames read from the staged scene scripts, opened, skipped and closed through their sliders'
// animators, a missing frame counting as finished, and the frames' sounds.
#include "buildings/sharedtextures.h"
#include "gui/jxcbutton.h"
#include "gui/jxcimage.h"
#include "gui/jxcmenu.h"
#include "gui/objectdialog.h"
#include "gui/tests/interfacesound.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/frontend.h"
#include "tests/support/gameclock.h"
#include "tests/support/journal.h"
#include "tests/support/overlayprobe.h"

#include "oxanimator.h"
#include "oxcamera.h"
#include "oxfile.h"
#include "oxmaterial.h"
#include "oxnodeiterator.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxslider.h"
#include "oxtexture.h"
#include "testutil.h"
#include "winevent.h"
#include "winmessagebox.h"
#include "winwindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// The numbers are left, top, width and height, so the menu spans 100 to 300 across and 50 to 200
// down. The positions expected in the tests below are worked from these: the minimise button at
// 106, 54 lies 6 and 4 in from the corner, and the restored title image's width of 160 is 200 less
// 40.
const dInfo kMenuLayout(100, 50, 200, 150, 4, 1, 0);

// A texel rectangle of a 256-texel GUI texture.
oxCBox2d box256(float x0, float y0, float x1, float y1) {
    // Texture boxes are fractions of the whole image, so texel 96 becomes 96 / 256 = 0.375.
    // Dividing by a power of two loses nothing for such whole numbers.
    return oxCBox2d(x0 / 256, y0 / 256, x1 / 256, y1 / 256);
}

void expectBox(const oxCBox2d& seen, const oxCBox2d& wanted, const std::string& what) {
    EXPECT_FLOAT_EQ(seen.getMin().x, wanted.getMin().x) << what;
    EXPECT_FLOAT_EQ(seen.getMin().y, wanted.getMin().y) << what;
    EXPECT_FLOAT_EQ(seen.getMax().x, wanted.getMax().x) << what;
    EXPECT_FLOAT_EQ(seen.getMax().y, wanted.getMax().y) << what;
}

// A layout keeps the screen's vertical axis in z, so y is compared with position.z and h with
// size.z. The rectangle is a corner and a size here, unlike expectBox, which compares two corners.
void expectRect(const jxComponant& c, float x, float y, float w, float h, const std::string& what) {
    EXPECT_FLOAT_EQ(c.layout->position.x, x) << what;
    EXPECT_FLOAT_EQ(c.layout->position.z, y) << what;
    EXPECT_FLOAT_EQ(c.layout->size.x, w) << what;
    EXPECT_FLOAT_EQ(c.layout->size.z, h) << what;
}

// The shared textures loaded on the recording context, the strip's and the border's 256 texels
// wide as their files are.
class titleStrips : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        jxtest::FrontEndTest::SetUp();
        loadSharedTextures(the3dEngine->scene);
        // A texture that did not load stops the set-up at the assertion, before its size is set
        // through a null pointer.
        for (int texture : {5, 8}) {
            ASSERT_NE(getSharedTexture(texture), nullptr);
            getSharedTexture(texture)->setSize(OX_TEXTURE_SIZE_256);
        }
        jxtest::clearJournal();
    }
};

TEST_F(titleStrips, TheStripsButtonsAndImageAreCutFromTextureFive) {
    jxcMenu m(kMenuLayout);
    ASSERT_NE(m.minimiseButton, nullptr);
    ASSERT_NE(m.titleButton, nullptr);
    ASSERT_NE(m.titleImage, nullptr);
    const struct {
        const char* what;
        jxcToggleButtonUV* button;
        float x;
        oxCBox2d on, off;
        const char* tip;
    } buttons[] = {
        {"minimise", m.minimiseButton, 106, box256(96, 0, 112, 16), box256(96, 32, 112, 48),
         getString(582)},
        {"title", m.titleButton, 118, box256(96, 16, 112, 32), box256(112, 16, 128, 32),
         getString(583)},
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->texture, 5) << b.what;
        expectRect(*b.button, b.x, 54, 12, 12, b.what);
        expectBox(b.button->onBox, b.on, b.what);
        expectBox(b.button->offBox, b.off, b.what);
        EXPECT_EQ(b.button->toolTip, b.tip) << b.what;
        EXPECT_FALSE(b.button->on) << b.what << ": neither minimised nor toggled";
    }
    EXPECT_EQ(m.titleImage->texture, 5);
    EXPECT_EQ(m.titleImage->colour.getARGB(), 0xFFFFFFFFu);
    expectBox(m.titleImage->textureBox, box256(48, 0, 64, 16), "title image");
    // Fitted at once: the menu's width less 40.
    expectRect(*m.titleImage, 131, 56, 160, 10, "title image");
    EXPECT_EQ(m.count, 0) << "the strip is not in the table";
}

// Restored, the image is the menu's width less 40: 60 gives 20. Minimised, it is the width less
// 32, so 135 gives 103, but from 136 on it stays at 96, and it does not fall under 10: 30 would
// give -2 and gets 10.
TEST_F(titleStrips, TheTitleImageWidthFollowsTheMenuAndItsState) {
    const struct {
        const char* what;
        float width;
        bool minimised;
        float expected;
    } cases[] = {
        {"restored 200 wide", 200, false, 160}, {"minimised 128 wide", 128, true, 96},
        {"minimised 136 wide", 136, true, 96},  {"minimised 135 wide", 135, true, 103},
        {"minimised 300 wide", 300, true, 96},  {"minimised 30 wide", 30, true, 10},
        {"restored 60 wide", 60, false, 20},
    };
    for (const auto& c : cases) {
        jxcMenu m(kMenuLayout);
        m.minimisedSize.x = c.width;
        m.normalSize.x = c.width;
        // Every row is minimised first, so that a restored row goes through a real change of state
        // and takes its width from normalSize, while a minimised row takes it from minimisedSize.
        // Setting the two sizes alone does not resize the menu's own layout.
        m.setMinimised(true);
        if (!c.minimised)
            m.setMinimised(false);
        m.fitTitleImage();
        EXPECT_FLOAT_EQ(m.titleImage->layout->size.x, c.expected) << c.what;
        EXPECT_FLOAT_EQ(m.titleImageLayout.size.x, c.expected) << c.what;
        EXPECT_FLOAT_EQ(m.titleImage->layout->size.z, 10) << c.what;
    }

    // A title size given is taken whole; a menu whose layout flags are 0 keeps the image.
    jxcMenu sized(kMenuLayout);
    sized.setTitleSize(objsize(50, 0, 7));
    sized.fitTitleImage();
    expectRect(*sized.titleImage, 131, 56, 50, 7, "title size");
    dInfo flagless = kMenuLayout;
    flagless.flags = 0;
    jxcMenu kept(flagless);
    EXPECT_FLOAT_EQ(kept.titleImage->layout->size.x, 200) << "as laid out";
}

// The componant is given at 10, 20 inside the menu and ends up at 110, 70 on the screen.
// Minimising shifts it by the menu's own step, from 100, 50 to 300, 400, which is 200 across and
// 350 down. The minimise button gets a further 14 across and 4 up, which restoring must take off
// again.
TEST_F(titleStrips, MinimisingMovesTheMenuAndItsComponantsAndRestoringBringsThemBack) {
    jxcMenu m(kMenuLayout);
    auto* widget = new jxcTexImage(dInfo(10, 20, 30, 40, 9, 1, 0), 5);
    m.add(widget);
    m.setMinimisedPosition(objpos(300, 0, 400));
    m.setMinimised(true);
    EXPECT_TRUE(m.isMinimised());
    expectRect(m, 300, 400, 128, 24, "minimised menu");
    expectRect(*widget, 310, 420, 30, 40, "widget");
    EXPECT_FLOAT_EQ(m.restorePosition.x, 100);
    EXPECT_FLOAT_EQ(m.restorePosition.z, 50);
    // Its own step and the menu's.
    expectRect(*m.minimiseButton, 106 + 14 + 200, 54 - 4 + 350, 12, 12, "minimise button");
    expectRect(*m.titleButton, 318, 404, 12, 12, "title button");
    EXPECT_FLOAT_EQ(m.titleImage->layout->position.x, 331);
    EXPECT_TRUE(m.minimiseButton->on);

    // A second time changes nothing.
    m.setMinimised(true);
    // The extra 14 and 4 would be added again if the state were not checked first: the button
    // would then stand at 334, 396 instead of 320, 400.
    expectRect(m, 300, 400, 128, 24, "minimised twice");
    expectRect(*m.minimiseButton, 320, 400, 12, 12, "minimise button twice");

    // Moved while minimised, then restored: the new minimised place is kept.
    m.setPosition(objpos(310, 0, 410));
    // The menu's own position and those of its componants are moved by separate calls, so a drag
    // needs both with the same step. The widget is now at 320, 430, and restoring takes off 210
    // and 360, which brings it back to 110, 70.
    m.moveComponants(objpos(10, 0, 10));
    m.setMinimised(false);
    EXPECT_FALSE(m.isMinimised());
    expectRect(m, 100, 50, 200, 150, "restored menu");
    expectRect(*widget, 110, 70, 30, 40, "widget restored");
    expectRect(*m.minimiseButton, 106, 54, 12, 12, "minimise button restored");
    EXPECT_FLOAT_EQ(m.getMinimisedPositionRef().x, 310);
    EXPECT_FLOAT_EQ(m.getMinimisedPositionRef().z, 410);
    EXPECT_FALSE(m.minimiseButton->on);

    // Without a minimised place taken yet, the menu shrinks where it stands.
    jxcMenu fresh(kMenuLayout);
    // The first minimise takes the current position as the minimised place and clears
    // minimisedPositionUnset. Only the size changes here, to 128 x 24.
    fresh.setMinimised(true);
    expectRect(fresh, 100, 50, 128, 24, "minimised in place");
    EXPECT_FALSE(fresh.minimisedPositionUnset);
}

// With a skin the whole minimised rectangle drags the menu, its far edges included: 100 + 128 =
// 228 and 50 + 24 = 74 still hit, half a pixel more does not. Without one only the title image
// does, from 131, 56 and 160 x 10 in size, so 290, 65.5 is inside it.
TEST_F(titleStrips, TheStripIsHitOnTheSkinsTitleOrOnTheTitleImageUnlessToggled) {
    jxcMenu skinned(kMenuLayout);
    skinned.enableMinimise(true);
    skinned.minimisedSkin = 7;
    skinned.setMinimised(true);
    jxcMenu plain(kMenuLayout);
    jxcMenu toggled(kMenuLayout);
    toggled.setTitleToggled(true);
    const struct {
        const char* what;
        jxcMenu& menu;
        float x, y;
        bool hit;
    } cases[] = {
        {"skin top left", skinned, 100, 50, true},
        {"skin bottom right edge", skinned, 228, 74, true},
        {"right of the skin", skinned, 228.5f, 60, false},
        {"below the skin", skinned, 150, 74.5f, false},
        {"title image", plain, 131, 56, true},
        {"beside the title image", plain, 130, 56, false},
        {"title image's last row", plain, 290, 65.5f, true},
        {"toggled title image", toggled, 131, 56, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.menu.titleHit(objpos(c.x, 0, c.y)), c.hit) << c.what;

    // Without a skin a minimised menu is dragged by its title image.
    skinned.minimisedSkin = 0;
    EXPECT_FALSE(skinned.titleHit(objpos(100, 0, 50)));
    // The menu was minimised where it stood, so its title image has not moved from 131, 56.
    EXPECT_TRUE(skinned.titleHit(objpos(131, 0, 56)));
}

// A release is told by the two button arguments together: nothing in the first and the button let
// go in the second, 1 for the left and 2 for the right. The pair 0, 0 is a pointer at rest and 1,
// 0 a press, and neither of them minimises the menu. The return value says whether the strip took
// the input, even when nothing came of it.
TEST_F(titleStrips, AReleaseOnTheMinimiseButtonMinimisesAndDocksTheMenu) {
    jxcMenu m(kMenuLayout);
    m.setDialogId(51);
    m.enableMinimise(true);
    // It snaps to the right and the bottom edge when it ends near them.
    m.setDockMode(0xA0);
    m.setMinimisedPosition(objpos(500, 0, 440));
    const objpos onButton(107, 0, 55);

    // Resting on it: the stopwatch runs; the tool tip once it is due.
    jxtest::setGameClock(5000, 20);
    EXPECT_TRUE(m.titleBarInput(0, 0, onButton));
    EXPECT_FALSE(m.isMinimised());
    EXPECT_TRUE(objectDialog::toolTipStopwatch.isRunning());
    jxtest::setGameClock(6000, 20);
    EXPECT_TRUE(m.titleBarInput(0, 0, onButton));
    EXPECT_TRUE(jxtest::shownToolTips().empty()) << "1000 ms are not yet due";
    jxtest::setGameClock(6001, 20);
    EXPECT_TRUE(m.titleBarInput(1, 0, onButton));
    const std::vector<jxtest::shownToolTip> tips = jxtest::shownToolTips();
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].text, getString(582));
    EXPECT_EQ(tips[0].x, jxtest::centredToolTipX(getString(582), 106));
    // The tip stands 10 above the button's top at 54, and is centred from the button's left edge,
    // 106.
    EXPECT_EQ(tips[0].y, 44);
    EXPECT_FLOAT_EQ(m.layout->position.x, 100);

    // The right button's release does nothing; the left one's minimises and docks.
    EXPECT_TRUE(m.titleBarInput(0, 2, onButton));
    EXPECT_FALSE(m.isMinimised());
    EXPECT_TRUE(m.titleBarInput(0, 1, onButton));
    EXPECT_TRUE(m.isMinimised());
    EXPECT_TRUE(m.minimiseButton->on);
    // Docked from its minimised place (500, 440), 128 x 24.
    EXPECT_FLOAT_EQ(m.layout->position.x, 511);
    // Docking puts the far edges on the last column and row of the 640 x 480 screen: 511 + 128 =
    // 639 and 455 + 24 = 479. Before it they were at 628 and 464, that is 11 and 15 away, near
    // enough to snap.
    EXPECT_FLOAT_EQ(m.layout->position.z, 455);
    EXPECT_FLOAT_EQ(m.minimiseButton->layout->position.x, 511 + 6 + 14);

    // Away from both buttons nothing is taken; without the button shown neither.
    EXPECT_FALSE(m.titleBarInput(0, 1, objpos(50, 0, 50)));
    m.enableMinimise(false);
    EXPECT_FALSE(m.titleBarInput(0, 1, objpos(521, 0, 441)));
    EXPECT_TRUE(m.isMinimised());
}

TEST_F(titleStrips, AReleaseOnTheTitleButtonTogglesItUnlessMinimised) {
    jxcMenu m(kMenuLayout);
    const objpos onTitle(119, 0, 55);
    // The button does nothing until it is enabled, although the pointer is inside its 12 x 12
    // square at 118, 54.
    EXPECT_FALSE(m.titleBarInput(0, 1, onTitle)) << "not shown";
    m.enableTitleButton(true);
    EXPECT_TRUE(m.titleBarInput(0, 0, onTitle));
    EXPECT_FALSE(m.isTitleToggled());
    EXPECT_TRUE(m.titleBarInput(0, 1, onTitle));
    EXPECT_TRUE(m.isTitleToggled());
    EXPECT_TRUE(m.titleButton->on);
    EXPECT_FALSE(m.titleHit(objpos(131, 0, 56))) << "a toggled title no longer drags";
    EXPECT_TRUE(m.titleBarInput(0, 1, onTitle));
    EXPECT_FALSE(m.isTitleToggled());
    EXPECT_FALSE(m.titleButton->on);

    // Minimised in place, the menu keeps its title button under the same pointer position, so the
    // refusal below comes from the minimised state and not from a miss.
    m.setMinimised(true);
    EXPECT_FALSE(m.titleBarInput(0, 1, onTitle));
    EXPECT_FALSE(m.isTitleToggled());
}

// A title is cut to 62 characters, and setting one also puts the minimised width back to 128,
// which is why the test first spoils it with 200. A null title counts as an empty one.
TEST_F(titleStrips, TitleAndSwitchesShowTheirStates) {
    jxcMenu m(kMenuLayout);
    m.minimisedSize.x = 200;
    const std::string longTitle(80, 't');
    m.setTitle(longTitle.c_str());
    EXPECT_EQ(std::string(m.getTitle()), longTitle.substr(0, 62));
    EXPECT_FLOAT_EQ(m.minimisedSize.x, 128);
    m.setTitle(nullptr);
    EXPECT_STREQ(m.getTitle(), "");

    // Flags changed behind the buttons' backs are shown once the buttons are enabled.
    m.minimised = true;
    m.titleToggled = true;
    m.enableMinimise(true);
    m.enableTitleButton(true);
    EXPECT_TRUE(m.minimiseButton->on);
    EXPECT_TRUE(m.titleButton->on);
    // Unlike the bare flags written above, the setter brings its button up to date by itself.
    m.setTitleToggled(false);
    EXPECT_FALSE(m.titleButton->on);
}

TEST_F(titleStrips, TheStripIsDrawnOnTheMenusLayerAfterItsComponants) {
    jxcMenu m(kMenuLayout);
    m.add(new jxcTexImage(dInfo(10, 10, 20, 20, 9, 1, 0), 3));
    m.backgroundBitmap = 1;
    m.panelTexture = 6;
    m.enableMinimise(true);
    m.enableTitleButton(true);
    m.draw(40);
    std::vector<int32_t> textures;
    for (const fenceShape* s = fence::getLayerShapes(40); s; s = s->next)
        textures.push_back(s->texture);
    // The exact list shows that neither the background nor the panel adds a shape to the menu's
    // layer: the three are the two buttons and the title image. Componants go one layer further,
    // to 41.
    EXPECT_EQ(textures, (std::vector<int32_t>{5, 5, 5}));
    ASSERT_NE(fence::getLayerShapes(41), nullptr) << "the componant";

    // Minimised with its button shown: the strip only, its title image refitted.
    fence::clear();
    m.setMinimised(true);
    // The width is spoiled after minimising, so the 96 found at the end, 128 less 32, can only
    // come from the draw.
    m.titleImage->setSize(objsize(1, 0, 10));
    m.draw(40);
    EXPECT_EQ(fence::getLayerShapes(41), nullptr);
    int strip = 0;
    for (const fenceShape* s = fence::getLayerShapes(40); s; s = s->next) {
        EXPECT_EQ(s->texture, 5);
        ++strip;
    }
    EXPECT_EQ(strip, 3);
    EXPECT_FLOAT_EQ(m.titleImage->layout->size.x, 96);
}

// An edge starts after its first corner and runs to the menu's far side, so it also covers the
// place of the corner at its end: the top edge spans 108 to 300 and the top-right corner starts at
// 292. In the table's order such a corner comes after the edge that reaches under it.
TEST_F(titleStrips, TheBorderIsEightPiecesOfTextureEightAroundTheMenu) {
    jxcMenu m(kMenuLayout);
    m.backgroundBitmap = 4;
    m.buildDefaultFrame();
    EXPECT_EQ(m.backgroundBitmap, 0);
    EXPECT_EQ(m.panelTexture, 13);
    EXPECT_EQ(m.count, 8);
    const struct {
        const char* what;
        float x, y, w, h;
        oxCBox2d texels;
    } pieces[] = {
        {"top-left corner", 100, 50, 8, 8, box256(112, 80, 120, 88)},
        {"top edge", 108, 50, 192, 8, box256(0, 129, 112, 136)},
        {"left edge", 100, 58, 8, 142, box256(192, 0, 200, 112)},
        {"bottom-left corner", 100, 192, 8, 8, box256(112, 88, 120, 96)},
        {"right edge", 292, 58, 8, 142, box256(200, 0, 208, 112)},
        {"top-right corner", 292, 50, 8, 8, box256(121, 80, 128, 88)},
        {"bottom edge", 108, 192, 192, 8, box256(0, 136, 112, 144)},
        {"bottom-right corner", 292, 192, 8, 8, box256(121, 88, 128, 96)},
    };
    for (int i = 0; i < 8; ++i) {
        jxcTexImage* piece = m.borderPieces[i];
        ASSERT_NE(piece, nullptr) << pieces[i].what;
        EXPECT_EQ(m.componants.get(piece->slot), piece) << pieces[i].what;
        EXPECT_EQ(piece->texture, 8) << pieces[i].what;
        expectRect(*piece, pieces[i].x, pieces[i].y, pieces[i].w, pieces[i].h, pieces[i].what);
        expectBox(piece->textureBox, pieces[i].texels, pieces[i].what);
    }
}

// 250 images leave 6 free places of 256, so the first six pieces fit. The bottom edge and the
// bottom-right corner, the last two built, stay null, and code that walks borderPieces must expect
// that.
TEST_F(titleStrips, ABorderMeetingAFullTableKeepsWhatFitted) {
    jxcMenu m(kMenuLayout);
    for (int i = 0; i < 250; ++i)
        m.add(new jxcTexImage(dInfo(0, 0, 1, 1, 9, 1, 0), 3));
    m.buildFrameBorder();
    EXPECT_EQ(m.count, 256);
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(m.borderPieces[i], nullptr) << i;
    EXPECT_EQ(m.borderPieces[6], nullptr);
    EXPECT_EQ(m.borderPieces[7], nullptr);
}

// ---- The 3-D frames ----

// The staged game root with the front end's screen open and its search paths, as the frames are
// loaded at start-up.
class menuFrames : public oxtest::GameRootTest {
  protected:
    // The order matters to the tests: loadMenuFrames finds its files through the search paths set
    // here and puts the frames into the scene of the3dEngine.
    void SetUp() override {
        oxtest::GameRootTest::SetUp();
        ASSERT_TRUE(theGateway.openscreen());
        C3dEngine::setFrontEndSearchPaths();
    }
    void TearDown() override {
        // The frame pointers are globals and outlast a test. They are dropped here so that the
        // next test starts with no frame in use, as the loading test expects; frameBegun is put
        // back for the same reason.
        forgetMenuFrames();
        oxCScript::unloadSymbols();
        theGateway.closeScreen();
        theGateway.frameBegun = false;
        oxtest::GameRootTest::TearDown();
    }

    static oxCNode* find(const char* pattern, oxCNode* root = nullptr) {
        oxCNodeIterator nodes;
        nodes.setRootNode(root ? root : the3dEngine->scene);
        return nodes.findFirst(pattern);
    }
    // The cast is not checked, so the pattern has to name a slider. A node that is not found stays
    // null through the cast.
    static oxCSlider* slider(const char* pattern, oxCNode* root = nullptr) {
        return static_cast<oxCSlider*>(find(pattern, root));
    }
    // The small frame's three sliders in the order they are looked up.
    static std::vector<oxCSlider*> smallSliders() {
        // The wildcard takes the first slider met from the scene's root, which is the small
        // frame's when both frames are loaded. The large frame's has to be looked up from its own
        // root node instead.
        return {slider("slider*"), slider("slider1"), slider("slider2")};
    }
    static oxCMaterial* material(const char* name) {
        return the3dEngine->scene->findMaterial(oxCName(name));
    }
    // Only the symbols on the search paths (and the working folder).
    static void onlySymbols() {
        // The frame scripts are no longer on any path after this, so a frame loads only if a test
        // copies its file into the working folder, while the symbols are still found.
        oxCFile::resetPaths();
        oxCFile::addPath("..\\Symbols");
    }
    void stageInWorkingFolder(const char* file) {
        std::filesystem::copy_file(root / "GfxData" / "Gui" / "newpanel" / "models" / file,
                                   root / "bin" / file);
    }
};

TEST_F(menuFrames, LoadingShowsTheSmallFrameHeldAndKeepsTheLargeOneHidden) {
    jxcMenu::loadMenuFrames();
    oxCScene* scene = the3dEngine->scene;
    ASSERT_NE(find("menu"), nullptr);
    ASSERT_NE(find("menularge"), nullptr);
    EXPECT_FALSE(find("menu")->getOption(OX_NODE_HIDDEN));
    EXPECT_TRUE(find("menularge")->getOption(OX_NODE_HIDDEN));
    EXPECT_EQ(static_cast<oxCNode*>(scene->getCamera()), find("camera1"));
    for (oxCSlider* s : smallSliders()) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getMode(), oxANIMATOR_ORIGIN);
    }
    EXPECT_EQ(scene->getAmbientColour().getARGB(), 0u);
    EXPECT_EQ(menuFrameAnimator, nullptr) << "no frame in use yet";
}

TEST_F(menuFrames, TheSmallFrameSlidesOpenIsSkippedToItsEndAndSlidesShut) {
    jxcMenu::loadMenuFrames();
    auto sliders = smallSliders();
    // The ends as loaded are kept for comparison, because closing swaps them: the same play-once
    // animation then runs from the old maximum back to the old minimum, and opening has to put
    // them the right way round.
    std::vector<oxCVector3d> mins, maxs;
    for (oxCSlider* s : sliders) {
        mins.push_back(s->getMinPos());
        maxs.push_back(s->getMaxPos());
    }
    oxCMaterial* glass = material("glass");
    ASSERT_NE(glass, nullptr);
    const float loadedOpacity = glass->getOpacity();

    jxcMenu m(kMenuLayout);
    m.enableFrameAnimation();
    m.openSmallFrame();
    EXPECT_TRUE(m.smallFrame);
    EXPECT_FALSE(m.frameDone);
    EXPECT_EQ(menuFrameAnimator, static_cast<oxCAnimator*>(sliders[0]));
    EXPECT_EQ(menuFrameMaterial, glass);
    EXPECT_FALSE(find("menu")->getOption(OX_NODE_HIDDEN));
    EXPECT_TRUE(find("menularge")->getOption(OX_NODE_HIDDEN));
    for (size_t i = 0; i < sliders.size(); ++i) {
        EXPECT_EQ(sliders[i]->getMode(), oxANIMATOR_PLAYONCE) << i;
        EXPECT_EQ(sliders[i]->getMinPos(), mins[i]) << i;
        EXPECT_EQ(sliders[i]->getMaxPos(), maxs[i]) << i;
    }
    auto* widget = static_cast<jxcNodeWidget*>(m.frameWidget);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(m.componants.get(widget->slot), widget);
    EXPECT_EQ(widget->layout->componantId, 2);
    EXPECT_EQ(widget->material, glass);
    EXPECT_EQ(m.count, 1);

    // Still sliding: nothing done; a press skips all three sliders to their end.
    EXPECT_FALSE(m.isFrameAnimationDone());
    EXPECT_TRUE(m.skipFrameAnimation());
    for (oxCSlider* s : sliders)
        EXPECT_EQ(s->getMode(), oxANIMATOR_FINISHED);
    EXPECT_FALSE(m.skipFrameAnimation()) << "nothing left to skip";
    EXPECT_FALSE(widget->running);
    // This question also has an effect: on finding the slide finished it starts the flicker
    // widget, which skipping alone had left stopped.
    EXPECT_TRUE(m.isFrameAnimationDone());
    EXPECT_TRUE(widget->running) << "the glass flickers once open";

    // Opened again, the flicker widget is replaced, not added twice.
    m.openSmallFrame();
    EXPECT_EQ(m.count, 1);
    EXPECT_NE(m.frameWidget, nullptr);
    // The widget is read again, since the earlier pointer names the one that was replaced.
    widget = static_cast<jxcNodeWidget*>(m.frameWidget);
    m.skipFrameAnimation();
    // Nothing has asked whether the frame is done since it was opened again, so the draw itself
    // has to notice it, set frameDone and start the flicker.
    m.draw(40);
    EXPECT_TRUE(m.frameDone);
    EXPECT_TRUE(widget->running) << "started by the draw once the frame is open";

    // Closing puts the glass back as loaded; the flicker's stop then clears it.
    glass->setOpacity(0.5f);
    // A menu that was not opened has no flicker widget, so the restored opacity can be seen by
    // itself. The 0.5 is just a value that neither close would leave behind by chance.
    jxcMenu unopened(kMenuLayout);
    unopened.closeSmallFrame();
    EXPECT_FLOAT_EQ(glass->getOpacity(), loadedOpacity);
    glass->setOpacity(0.5f);
    m.closeSmallFrame();
    EXPECT_FLOAT_EQ(glass->getOpacity(), 0.0f);
    for (size_t i = 0; i < sliders.size(); ++i) {
        EXPECT_EQ(sliders[i]->getMode(), oxANIMATOR_PLAYONCE) << i;
        EXPECT_EQ(sliders[i]->getMinPos(), maxs[i]) << i;
        EXPECT_EQ(sliders[i]->getMaxPos(), mins[i]) << i;
    }
    EXPECT_FALSE(widget->running);
    EXPECT_TRUE(m.smallFrame);
    EXPECT_FALSE(m.isFrameAnimationDone());
}

TEST_F(menuFrames, TheLargeFrameSlidesWithItsOneSliderAndItsOwnGlass) {
    jxcMenu::loadMenuFrames();
    // The lookup starts at the large frame's node, as the same pattern from the scene's root would
    // give the small frame's slider.
    oxCSlider* large = slider("slider*", find("menularge"));
    ASSERT_NE(large, nullptr);
    const oxCVector3d min = large->getMinPos(), max = large->getMaxPos();
    const auto small = smallSliders();

    jxcMenu m(kMenuLayout);
    m.enableFrameAnimation();
    m.openLargeFrame();
    EXPECT_FALSE(m.smallFrame);
    EXPECT_EQ(menuFrameAnimator, static_cast<oxCAnimator*>(large));
    EXPECT_EQ(menuFrameMaterial, material("glass4"));
    EXPECT_TRUE(find("menu")->getOption(OX_NODE_HIDDEN));
    EXPECT_FALSE(find("menularge")->getOption(OX_NODE_HIDDEN));
    EXPECT_EQ(large->getMode(), oxANIMATOR_PLAYONCE);
    EXPECT_EQ(large->getMinPos(), min);
    for (oxCSlider* s : small)
        EXPECT_EQ(s->getMode(), oxANIMATOR_ORIGIN) << "the small frame is left alone";

    EXPECT_TRUE(m.skipFrameAnimation());
    EXPECT_EQ(large->getMode(), oxANIMATOR_FINISHED);
    EXPECT_TRUE(m.isFrameAnimationDone());

    m.closeLargeFrame();
    EXPECT_EQ(large->getMode(), oxANIMATOR_PLAYONCE);
    EXPECT_EQ(large->getMinPos(), max);
    EXPECT_EQ(large->getMaxPos(), min);
    EXPECT_FALSE(m.smallFrame);
}

// Without enableFrameAnimation the menu does not wait for the sliders, although the frame is
// loaded and opened.
TEST_F(menuFrames, AMenuWithoutFrameAnimationHasNothingToWaitFor) {
    jxcMenu::loadMenuFrames();
    jxcMenu m(kMenuLayout);
    m.openSmallFrame();
    EXPECT_TRUE(m.isFrameAnimationDone());
    EXPECT_FALSE(m.skipFrameAnimation());
    EXPECT_FALSE(m.animating);
}

TEST_F(menuFrames, AMissingFrameStaysUnloadedAndCountsAsFinished) {
    onlySymbols();
    stageInWorkingFolder("menularge.oxs");
    jxcMenu::loadMenuFrames();
    EXPECT_EQ(find("menu"), nullptr);
    ASSERT_NE(find("menularge"), nullptr);

    jxcMenu m(kMenuLayout);
    m.enableFrameAnimation();
    // Opening the absent frame still hides the large one and leaves both globals null. With no
    // animator the animation counts as done; otherwise the content would be held back for good.
    m.openSmallFrame();
    EXPECT_EQ(menuFrameAnimator, nullptr);
    EXPECT_EQ(menuFrameMaterial, nullptr);
    EXPECT_TRUE(find("menularge")->getOption(OX_NODE_HIDDEN));
    EXPECT_FALSE(m.skipFrameAnimation());
    EXPECT_TRUE(m.isFrameAnimationDone());
    m.draw(40);
    EXPECT_TRUE(m.frameDone) << "the content shows at once";
    m.closeSmallFrame();
    EXPECT_TRUE(m.isFrameAnimationDone());

    // The one that is there still slides.
    m.openLargeFrame();
    EXPECT_NE(menuFrameAnimator, nullptr);
    EXPECT_FALSE(m.isFrameAnimationDone());
}

TEST_F(menuFrames, WithNeitherFileEveryFrameCountsAsFinished) {
    onlySymbols();
    jxcMenu::loadMenuFrames();
    jxcMenu m(kMenuLayout);
    m.enableFrameAnimation();
    for (bool small : {true, false}) {
        small ? m.openSmallFrame() : m.openLargeFrame();
        EXPECT_EQ(menuFrameAnimator, nullptr) << small;
        EXPECT_TRUE(m.isFrameAnimationDone()) << small;
        small ? m.closeSmallFrame() : m.closeLargeFrame();
        EXPECT_TRUE(m.isFrameAnimationDone()) << small;
    }
}

// ---- Sounds ----

class frameSounds : public interfaceSounds {
  protected:
    void SetUp() override {
        interfaceSounds::SetUp();
        giveSound(226);
        giveSound(227);
    }
};

// The test loads no frames and does not enable the animation, so the sounds depend on neither.
// Checking the other row works across the loop because playedRow answers for what was played since
// it was last asked: 226 from the first case no longer counts in the second.
TEST_F(frameSounds, OpeningPlays226AndClosingPlays227ForBothFrames) {
    jxcMenu m(kMenuLayout);
    const struct {
        void (jxcMenu::*call)();
        int row;
    } cases[] = {
        {&jxcMenu::openSmallFrame, 226},
        {&jxcMenu::closeSmallFrame, 227},
        {&jxcMenu::openLargeFrame, 226},
        {&jxcMenu::closeLargeFrame, 227},
    };
    for (const auto& c : cases) {
        (m.*c.call)();
        EXPECT_TRUE(playedRow(c.row)) << c.row;
        EXPECT_FALSE(playedRow(c.row == 226 ? 227 : 226)) << c.row;
    }
}

} // namespace

namespace {

TEST_F(menuFrames, CleaningTheSceneForgetsTheFramesUntilTheyAreLoadedAgain) {
    jxcMenu::loadMenuFrames();
    oxCSlider* before = slider("slider*");
    {
        // The menu lives in a block of its own so that it is gone before the scene is cleaned, as
        // its flicker widget holds the scene's glass material.
        jxcMenu m(kMenuLayout);
        m.enableFrameAnimation();
        m.openSmallFrame();
        EXPECT_EQ(menuFrameAnimator, static_cast<oxCAnimator*>(before));
    }
    // A level's start or end: the scene's nodes go.
    the3dEngine->cleanScene();
    EXPECT_EQ(menuFrameAnimator, nullptr);
    EXPECT_EQ(menuFrameMaterial, nullptr);
    {
        jxcMenu m(kMenuLayout);
        m.enableFrameAnimation();
        m.openSmallFrame();
        m.openLargeFrame();
        EXPECT_EQ(menuFrameAnimator, nullptr) << "no freed slider is touched";
        EXPECT_TRUE(m.isFrameAnimationDone());
        EXPECT_FALSE(m.skipFrameAnimation());
    }
    // Back in the front end the frames are read into the scene again and slide.
    jxcMenu::loadMenuFrames();
    ASSERT_NE(slider("slider*"), nullptr);
    jxcMenu m(kMenuLayout);
    m.enableFrameAnimation();
    m.openSmallFrame();
    // The slider is looked up afresh: the pointer taken at the start names a node that went with
    // the cleaned scene.
    EXPECT_EQ(menuFrameAnimator, static_cast<oxCAnimator*>(slider("slider*")));
    EXPECT_EQ(slider("slider*")->getMode(), oxANIMATOR_PLAYONCE);
    EXPECT_FALSE(m.isFrameAnimationDone());
}

TEST_F(menuFrames, WithoutTheSymbolsNothingIsReadAndTheProgramCloses) {
    // The frames are loaded once properly, so that the null animator at the end shows that the
    // failed load forgot them.
    jxcMenu::loadMenuFrames();
    ASSERT_TRUE(winInitVideo());
    winEvent event;
    // The queue is emptied first, so that the first event read after the failed load is the close
    // message it posted.
    while (winPeekEvent(&event, true)) {
    }
    winTestResetBoxes();
    // With no paths at all even the symbols cannot be found. That ends the load with a message box
    // and a request to close, unlike an absent frame script, which is passed over.
    oxCFile::resetPaths();
    jxcMenu::loadMenuFrames();
    EXPECT_EQ(winTestBoxCount(), 1);
    EXPECT_STREQ(winTestLastBoxText(), "File (oxc_symbols.h) Load Failure");
    ASSERT_TRUE(winPeekEvent(&event, true));
    EXPECT_EQ(event.type, winEventMessage);
    EXPECT_EQ(event.message, kCloseMessage);
    // The frames read before are forgotten as well.
    jxcMenu m(kMenuLayout);
    m.enableFrameAnimation();
    m.openSmallFrame();
    EXPECT_EQ(menuFrameAnimator, nullptr);
    EXPECT_TRUE(m.isFrameAnimationDone());
    winTestResetBoxes();
}

// 256 images fill the table, so the flicker widget finds no place. frameWidget must then be null,
// not a pointer to a widget outside the table, and the sliders play without it.
TEST_F(menuFrames, AFrameWidgetMeetingAFullTableIsLeftOut) {
    jxcMenu::loadMenuFrames();
    jxcMenu m(kMenuLayout);
    for (int i = 0; i < 256; ++i)
        ASSERT_GE(m.add(new jxcTexImage(dInfo(0, 0, 1, 1, 9, 1, 0), 3)), 0) << i;
    m.enableFrameAnimation();
    m.openSmallFrame();
    EXPECT_EQ(m.frameWidget, nullptr);
    EXPECT_EQ(m.count, 256);
    // The frame itself still slides.
    EXPECT_EQ(menuFrameAnimator, static_cast<oxCAnimator*>(slider("slider*")));
    EXPECT_EQ(slider("slider*")->getMode(), oxANIMATOR_PLAYONCE);
}

} // namespace
