// The heap the game's objects come from, as the game asks the system to back it. A frame walks
// the objects of a thousand units spread over tens of megabytes of heap; on the system's small
// pages most of those reads also miss the processor's address translations, on large pages
// (2 MB) they do not.
#pragma once

#include <cstddef>

namespace sys {

// Asks the system to back the main heap with large pages as far as a first reserve of it reaches
// (it grows by that reserve from here on): call it first thing in main, before the game has
// allocated much. Once a process; later calls answer the first's figure. Answers the bytes of
// heap so advised: 0 where the allocator in place is not the C library's own (a sanitizer's) or
// the system refuses. Nothing the program computes depends on it.
size_t preferLargePages();

} // namespace sys
