// Sliders, progress bars, combo boxes and a scrollable list through the real driver, offscreen,
// on the staged fonts and shared textures, compared with a golden image
// (game/gui/tests/golden/): textured and outlined sliders both ways, bars filled from either end,
// a closed combo box and an open one with the line under the pointer lit, and a scrolled list
// with its arrows, its slider and a selected line.
#include "gui/jxccombobox.h"
#include "gui/jxcprogress.h"
#include "gui/jxcscrollabletextlist.h"
#include "gui/jxcslider.h"
#include "gui/tests/texturedgolden.h"
#include "ingame/mousep.h"
#include "shell/fence.h"
#include "shell/gateway.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

const textStyleParams kWhite{1, oxCColour(255, 255, 255, 255), 0, oxCColour(0, 0, 0, 255), 1};
const textStyleParams kGold{2, oxCColour(238, 208, 0, 255), 0, oxCColour(0, 0, 0, 255), 1};

using listGolden = jxtest::texturedTextGuiTest;

TEST_F(listGolden, SlidersBarsComboBoxesAndAScrolledList) {
    jxcUVSlider across(dInfo(20, 20, 200, 12, 8, 1, 0), 0, 0);
    across.setFraction(0.3f);
    jxcUVSlider shortKnob(dInfo(20, 44, 200, 12, 8, 1, 0), 0, 12);
    shortKnob.setFraction(0.8f);
    jxcUVSlider down(dInfo(240, 20, 12, 120, 8, 1, 0), -1, 0);
    down.setFraction(0.6f);
    jxcPlasmaSlider plasma(dInfo(20, 68, 200, 14, 8, 1, 0), 0, 0);
    plasma.setFraction(0.5f);
    jxcPlasmaSlider plasmaDown(dInfo(270, 20, 14, 120, 8, 1, 0), 1, 20);
    plasmaDown.setFraction(0.25f);

    float health = 0.0f, shields = 0.0f, build = 0.0f, limit = 50.0f;
    jxcProgressTest healthBar(dInfo(20, 100, 200, 8, 0, 1, 0), nullptr, 100, &health, 0);
    jxcProgressTest shieldBar(dInfo(20, 116, 200, 8, 0, 1, 0), nullptr, 100, &shields, 1);
    jxcProgressAuto buildBar(dInfo(300, 20, 10, 120, 0, 1, 0), nullptr, &build, &limit, 0);
    jxcProgressTest reversedBar(dInfo(320, 20, 10, 120, 0, 1, 0), nullptr, 100, &health, 1);
    health = 70.0f;
    shields = 30.0f;
    build = 20.0f;

    const char* const modes[] = {"640 x 480",   "800 x 600",   "1024 x 768",
                                 "1280 x 1024", "1600 x 1200", nullptr};
    jxcComboBox closed(dInfo(360, 24, 0, 0, 30, 1, 0), modes, kWhite, true);
    closed.setValue(2);
    jxcComboBox open(dInfo(500, 24, 0, 0, 30, 1, 0), modes, kWhite, true);
    open.setValue(1);
    // Opened by a release on it; then the pointer rests on its fourth line.
    cMousep::pointerX = float(510);
    cMousep::pointerY = float(28);
    open.lostFocus(1, 0);
    ASSERT_TRUE(open.open);
    cMousep::pointerX = float(510);
    cMousep::pointerY = float(24 + 3 * 12 + 5);

    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i)
        names.push_back("Saved game " + std::to_string(i + 1));
    jxcScrollableTextList saves(dInfo(20, 180, 220, 120, 31, 1, 0), kGold, 0);
    for (const std::string& name : names)
        saves.addLine(name.c_str());
    saves.list->setHighlight(true);
    saves.setSelectionColour(oxCColour(255, 255, 255, 255));
    saves.setValue(9);
    saves.slider->setFraction(0.5f);

    theGateway.beginFrame();
    renderContext->clear(false);
    across.draw(4);
    shortKnob.draw(4);
    down.draw(4);
    plasma.draw(4);
    plasmaDown.draw(4);
    healthBar.draw(4);
    shieldBar.draw(4);
    buildBar.draw(4);
    reversedBar.draw(4);
    closed.draw(4);
    open.draw(4);
    saves.draw(4);
    theGateway.beginOverlay();
    const dx8golden::Picture drawn = grab();
    theGateway.endFrame();
    ASSERT_EQ(drawn.width, 640);
    EXPECT_TRUE(dx8golden::matchesGolden(
        drawn, std::string(JX_SOURCE_DIR) + "/game/gui/tests/golden", "sliders_combo_list"));
}

} // namespace
