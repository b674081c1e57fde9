// The input context: the object a program makes once, for the interface version it was written
// against, and from which its input devices are made. It reads the window stand-in's events, so
// making one starts the video (and its event pump).
#pragma once

#include <cstdint>

// The interface version programs of the game's age ask for.
constexpr uint32_t kInputVersion = 0x0700;

enum inpResult : int32_t {
    inpOk = 0,
    inpOldVersion = 1,  // asked for a version before this one
    inpBetaVersion = 2, // asked for a version after this one
    inpNoInput = 3,     // no events to be had (the video would not start)
};

struct inpContext;

// Makes the context for the version; null with the reason in *result (which may be null).
inpContext* inpCreateContext(uint32_t version, inpResult* result);
// Releases it; null does nothing.
void inpReleaseContext(inpContext* context);
// The version the context was made for.
uint32_t inpContextVersion(const inpContext* context);
// Texts of the results, for messages.
const char* inpResultText(inpResult result);
