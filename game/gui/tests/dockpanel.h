// The framed in-game panel the docking goldens drag: its title strip with the minimise and title
// buttons, its border, and an image of the strip's texture inside.
#pragma once

#include "gui/dinfo.h"
#include "gui/jxcimage.h"
#include "gui/jxcmenu.h"

#include <cstdint>

namespace jxtest {

inline void frameDockPanel(jxcMenu& panel, const char* title, int32_t dockMode) {
    panel.setTitle(title);
    panel.enableMinimise(true);
    panel.enableTitleButton(true);
    panel.buildDefaultFrame();
    panel.setDockMode(dockMode);
    auto* image = new jxcTexImage(dInfo(20, 30, 64, 64, 3, 1, 0), 5);
    image->setQuadColour(oxCColour(255, 255, 255, 255));
    image->setUV(oxCBox2d(0.0f, 0.0f, 0.25f, 0.25f));
    panel.add(image);
}

} // namespace jxtest
