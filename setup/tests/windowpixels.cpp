// Reading a window's pixels from X (kept apart: X's headers define common words as macros).
#include "windowpixels.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Copies a window's content from the X server into a picture, row by row from the top, with the
// high byte of each pixel forced to FF. A null window, a subsystem other than X11 or a null image
// gives back the empty picture.
dx8golden::Picture windowPixelsOnX(winHandle window) {
    dx8golden::Picture picture;
    auto* sdl = static_cast<SDL_Window*>(winGetNativeWindow(window));
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks this version, so it must be filled in first.
    SDL_VERSION(&info.version);
    if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11)
        return picture;
    Display* display = info.info.x11.display;
    const ::Window x = info.info.x11.window;
    // Waits until the server has handled the requests already sent on this connection.
    XSync(display, False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, x, &attributes))
        return picture;
    XImage* image = XGetImage(display, x, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
    for (int y = 0; y < picture.height; ++y)
        for (int xx = 0; xx < picture.width; ++xx)
            picture.pixels[size_t(y) * size_t(picture.width) + size_t(xx)] =
                0xFF000000u | (uint32_t(XGetPixel(image, xx, y)) & 0x00FFFFFFu);
    XDestroyImage(image);
    return picture;
}
