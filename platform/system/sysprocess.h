// Starting another program of the installation and waiting for it, as the game starts the video
// set-up program when its settings file is missing. A Windows-style program name such as
// "qsetup.exe" maps to the file "qsetup" (".exe" in any case dropped); a name without a folder
// part is looked for in the working folder (the program's own folder), one with a folder part is
// taken relative to it.
#pragma once

#include <string>

namespace sys {

// "qsetup.exe" -> "qsetup"; "..\tools\x.EXE" -> "../tools/x". Empty for a null or empty name.
std::string programFileName(const char* name);

// Starts the program with no arguments, the environment of this process and none of its open
// files but the standard three, and waits without limit for it to end. False when it could not
// be started (missing, not executable, or the system refused); otherwise true, with its exit
// status in exitStatus (128 + the signal's number when a signal ended it).
bool runProgramAndWait(const char* name, int& exitStatus);

} // namespace sys
