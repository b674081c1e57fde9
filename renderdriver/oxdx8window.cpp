// Windows: placement in pixels or layout units, and the device viewport they make.
#include "oxdx8window.h"

#include "oxdx8context.h"
#include "oxviewportmaths.h"

#include <algorithm>

// Keeps a window's rectangle in screen pixels and turns it into the device's viewport when asked.
// Layout units are converted as they are set, against the screen size of that moment, so what is
// stored is pixels either way. Sizes are held at 0 or above, while the position may be negative or
// off the screen until apply cuts the rectangle to the device's bounds.
oxCDX8Window::oxCDX8Window(oxCDX8RenderContext* context_, const oxCName& name_)
    : oxCWindow(context_, name_) {
    width = std::max(0, context_->getScreenWidth());
    height = std::max(0, context_->getScreenHeight());
}

oxCDX8Window::~oxCDX8Window() = default;

oxCDX8RenderContext& oxCDX8Window::dx8() const {
    return *static_cast<oxCDX8RenderContext*>(context);
}

void oxCDX8Window::place(int x_, int y_, int width_, int height_) {
    x = x_;
    y = y_;
    width = std::max(0, width_);
    height = std::max(0, height_);
}

void oxCDX8Window::setPosition(int x_, int y_, bool virtualUnits) {
    if (virtualUnits) {
        x = oxLayoutToScreenX(dx8().getScreenWidth(), x_);
        y = oxLayoutToScreenY(dx8().getScreenHeight(), y_);
    } else {
        x = x_;
        y = y_;
    }
}

void oxCDX8Window::setSize(int width_, int height_, bool virtualUnits) {
    if (virtualUnits) {
        width_ = oxLayoutToScreenX(dx8().getScreenWidth(), width_);
        height_ = oxLayoutToScreenY(dx8().getScreenHeight(), height_);
    }
    width = std::max(0, width_);
    height = std::max(0, height_);
}

void oxCDX8Window::apply() {
    // An empty window returns early, which leaves the device's earlier viewport in force.
    if (width == 0 || height == 0)
        return;
    gfxDevice* device = dx8().device();
    if (!device)
        return;
    const gfxViewport& bounds = dx8().deviceState().viewport;
    const int64_t W = bounds.width, H = bounds.height;
    const int64_t left = std::clamp<int64_t>(x, 0, W);
    const int64_t top = std::clamp<int64_t>(y, 0, H);
    // The sum is taken in 64 bits so that it cannot overflow. With x = -10, width = 100 and bounds
    // 640 wide, left is 0 and right is 90: the part beyond the edge is cut off, not moved in.
    const int64_t right = std::min<int64_t>(int64_t(x) + width, W);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + height, H);
    // A window wholly off the screen leaves nothing to draw into.
    if (right <= left || bottom <= top)
        return;
    gfxViewport v;
    v.x = uint32_t(left);
    v.y = uint32_t(top);
    v.width = uint32_t(right - left);
    v.height = uint32_t(bottom - top);
    v.minZ = 0.0001f;
    v.maxZ = 1.0f;
    device->setViewport(v);
}
