// What a window shows on an X display, read from X itself: what a person sees there, whatever
// the program believes it drew.
#pragma once

#include "golden.h"
#include "winwindow.h"

// The window's pixels at the size X gives it; empty when it is no window on X.
dx8golden::Picture windowPixelsOnX(winHandle window);
