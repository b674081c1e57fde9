// The program's entry: the game program's main function calls it with its arguments.
#pragma once

// The name of the single-instance lock.
constexpr const char* kInstanceLockName = "MutexAmberLegion";

// Runs the game: one instance per user, in the program's folder, the files it writes
// registered, then cJx::run. Its result is the program's.
int jxMain(int argc, char** argv);

// Data files are read scrambled when the engine's symbol header opens and does not begin with
// '/' (an empty one too); when it does not open the switch is left as it is.
void chooseScrambling();

// Registers the files and folders the game writes (the saved games, the settings, the tuning
// values, the high scores), relative to the working folder.
void registerWrittenFiles();
