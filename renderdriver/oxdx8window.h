// oxCDX8Window: a rectangle of the screen the engine draws into, in pixels, placed either in
// pixels or in the 640 x 480 layout scaled to the screen.
#pragma once

#include "oxviewport.h"

#include <cstdint>

class oxCDX8RenderContext;

class oxCDX8Window final : public oxCWindow {
  public:
    // Covers the context's screen as it is now.
    oxCDX8Window(oxCDX8RenderContext* context, const oxCName& name);
    ~oxCDX8Window();

    // Pixels as given (sizes below 0 become 0), for the context's own resizing.
    void place(int x, int y, int width, int height);

    void setPosition(int x, int y, bool virtualUnits) override;
    void setSize(int width, int height, bool virtualUnits) override;
    int getX() override { return x; }
    int getY() override { return y; }
    int getWidth() override { return width; }
    int getHeight() override { return height; }
    // Makes the window, clamped to the device's viewport, the device's drawing rectangle.
    void apply() override;

  private:
    oxCDX8RenderContext& dx8() const;

    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
