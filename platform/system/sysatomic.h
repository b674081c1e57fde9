// Whole-file replacement: the new contents go to a temporary file beside the target, which is
// renamed over the target only once it is complete, so that a failed or interrupted write never
// destroys the old file (saved games, settings, profiles, archives).
#pragma once

#include <cstdint>

namespace sys {

// Writes `size` bytes as the whole new contents of the file at the game path (mapped for
// writing, as sysfile.h does). False, with the old file untouched and no temporary left
// behind, when the path is refused or any step fails.
bool writeFileAtomically(const char* path, const void* data, int64_t size);

// Renames a finished file over the target in one step, replacing an existing target: for files
// that a writer of its own (a token script) has written whole beside the target. Both are game
// paths mapped for writing, so a registered target lands in the user folder. False, with both
// files as they were, when a path is refused, `from` is no file or the rename fails.
bool replaceFile(const char* from, const char* to);

} // namespace sys
