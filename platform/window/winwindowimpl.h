// Inside the window library: what a window handle points at, shared by the window and event
// code. Not for callers.
#pragma once

#include "winwindow.h"

#include <SDL.h>

struct winWindow {
    SDL_Window* sdl = nullptr;
    uint32_t id = 0; // SDL's window id
    winMode mode = winModeWindowed;
    int32_t frameWidth = 0, frameHeight = 0;
    bool frameSet = false;  // a full-screen frame size was set: it is then the screen's size
    bool fitsFrame = false; // headless, made while winFitHeadlessWindows was on
    bool active = false;
    bool minimised = false;
    bool clipped = false;
    winRect clip;                     // frame pixels
    int32_t cursorX = 0, cursorY = 0; // frame pixels
    // Where the pointer stands once the events pushed so far are collected (the place of a
    // pushed button event).
    int32_t pushedX = 0, pushedY = 0;
};

// The window with SDL's window id, or null.
winWindow* winFindBySdlId(uint32_t id);

// Whether a handle is a live window of this library.
bool winIsLive(winHandle window);

// Drops queued events of a window that is being destroyed.
void winForgetWindowEvents(winWindow* window);

// Re-applies the cursor clip after the window or its frame changed size.
void winApplyCursorClip(winWindow* window);

// Records an error text for winLastError.
void winSetError(const char* format, ...);

// The SDL event types registered for posted messages and quit requests (0 before video runs).
uint32_t winMessageEventType();
uint32_t winQuitEventType();

// Milliseconds since video started.
uint32_t winTicks();

// The pump turns a caught quit signal into one close request; after this it would do so again.
void winForgetQuitSignal();
