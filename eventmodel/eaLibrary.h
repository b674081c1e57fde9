// Library-wide state of the event-script model: its one error object, named "Plotwright",
// which every report of the library goes to (a host hooks it through a callback sink), and
// the allocator with the contract of the C run-time realloc that its containers use.
#pragma once

#include "eError.h"

// The library's error object; made when the library is loaded, without sinks.
extern eCError eaErr;

// Allocator of the containers' item arrays: a null block allocates `bytes`, zero bytes
// releases the block (and gives null), otherwise the block is resized.
using eaAllocator = void* (*)(void* block, unsigned int bytes);

// The default allocator: the C run-time realloc with the contract above spelt out (realloc
// itself takes a size_t, and leaves a zero size to the implementation). Archives know it as
// "realloc".
void* eaRealloc(void* block, unsigned int bytes);

// The name under which containers make eaRealloc known to an archive.
inline constexpr const char* kEaReallocName = "realloc";

// The error level the library reports at when it places a report with setData.
inline constexpr int kEaErrorLevel = 5;
