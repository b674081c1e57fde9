// The stand-in's diagnostics: texts that say why a call failed or what OpenGL reported, handed
// to the callback installed with gfxSetDebugCallback and kept for the test hooks. Not for callers.
#pragma once

// Formats a diagnostic printf-style and hands it on.
void gfxReport(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
