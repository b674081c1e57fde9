// The render context's window and viewport families: create, destroy, select, find, get, and
// the clip test against the current viewport.
#include "oxdx8context.h"

#include "oxdx8family.h"
#include "oxdx8viewport.h"
#include "oxdx8window.h"

#include <new>

// --- windows ------------------------------------------------------------------------------

oxCWindow* oxCDX8RenderContext::createWindow(const oxCName& name) {
    auto* window = new (std::nothrow) oxCDX8Window(this, name);
    if (!window)
        return nullptr;
    if (windows.add(window) < 0) {
        delete window;
        return nullptr;
    }
    return window;
}

bool oxCDX8RenderContext::destroyWindow(oxCWindow* window) {
    if (!window)
        return false;
    auto* w = static_cast<oxCDX8Window*>(window);
    oxDX8RemoveFromFamily(windows, w);
    // Nothing may keep drawing into a window that is gone: viewports let go of it, and the
    // current window falls back to the default one.
    for (int i = 0; i < viewports.count; ++i)
        viewports[i]->forgetWindow(w);
    if (defaultWindow == w)
        defaultWindow = nullptr;
    if (currentWindow == w)
        currentWindow = defaultWindow;
    delete w;
    return true;
}

bool oxCDX8RenderContext::selectWindow(oxCWindow* window) {
    oxCDX8Window* w = window ? static_cast<oxCDX8Window*>(window) : defaultWindow;
    currentWindow = w;
    if (!w)
        return true;
    w->apply();
    if (virtualCoordinates && virtualWidth > 0 && virtualHeight > 0) {
        scaleX = float(w->getWidth()) / float(virtualWidth);
        scaleY = float(w->getHeight()) / float(virtualHeight);
    } else {
        scaleX = scaleY = 1.0f;
    }
    return true;
}

oxCWindow* oxCDX8RenderContext::findWindow(const oxCName& name) {
    return oxDX8FindByName(windows, name);
}

oxCWindow* oxCDX8RenderContext::getWindow(int index) {
    return oxDX8GetByIndex(windows, index, currentWindow);
}

// --- viewports ----------------------------------------------------------------------------

oxCViewport* oxCDX8RenderContext::createViewport(const oxCName& name) {
    auto* viewport = new (std::nothrow) oxCDX8Viewport(this, name, defaultWindow);
    if (!viewport)
        return nullptr;
    if (viewports.add(viewport) < 0) {
        delete viewport;
        return nullptr;
    }
    return viewport;
}

bool oxCDX8RenderContext::destroyViewport(oxCViewport* viewport) {
    if (!viewport)
        return false;
    auto* v = static_cast<oxCDX8Viewport*>(viewport);
    oxDX8RemoveFromFamily(viewports, v);
    if (currentViewport == v)
        currentViewport = nullptr;
    v->clearLights();
    delete v;
    return true;
}

bool oxCDX8RenderContext::selectViewport(oxCViewport* viewport) {
    if (!viewport)
        return false;
    auto* v = static_cast<oxCDX8Viewport*>(viewport);
    if (v == currentViewport)
        return true;
    if (currentViewport)
        currentViewport->clearLights();
    v->clearLights();
    selectWindow(v->getWindow());
    currentViewport = v;
    v->setClipMask(255);
    // The device holds the transforms of whichever viewport set them last, or none at all when
    // it was made again since (close and open).
    v->sendToDevice();
    return true;
}

oxCViewport* oxCDX8RenderContext::findViewport(const oxCName& name) {
    return oxDX8FindByName(viewports, name);
}

oxCViewport* oxCDX8RenderContext::getViewport(int index) {
    return oxDX8GetByIndex(viewports, index, currentViewport);
}

int oxCDX8RenderContext::clipTest(const oxCBox3d& box) {
    if (!currentViewport)
        return int(OX_CLIP_OUTSIDE);
    return int(currentViewport->clipTestBox(box));
}
