// The built-in rows of the sound-effect table as plain data: file names, folders, load kinds,
// channels, distances, speech, and the ambient scapes' file names. Nothing here needs the engine,
// so the program that synthesises the sound files builds them from these very rows.
#pragma once

#include "audio/sfxtable.h"

#include <cstdint>
#include <string>
#include <vector>

struct sfxBuiltInRows {
    // kSfxRows rows; each fileName points into `names` (row 0 has none). No samples.
    std::vector<sfxEntry> rows;
    std::vector<std::string> names;
    // Each folder ending in "\", in English: "eng" stands for the language word.
    std::string folders[kSfxFolders];
};

// Built once, on first use.
const sfxBuiltInRows& sfxBuiltIns();

// "a-b,c" as the list of numbers it names, in order; a "?" ends the list.
std::vector<int32_t> sfxExpandRows(const char* text);

// The ambient scapes: the menus' loop in the generic folder, the game's loop and twelve
// one-shots in the level's scape folder.
constexpr const char* kGenericScapeFolder = "..\\sfx\\Generic\\WAV\\";
constexpr const char* kGameScapeFolder = "..\\WorldData\\demo\\scape\\";
constexpr const char* kScapeLoopFile = "l01a.wav";
constexpr int kScapeOneShots = 12;
// One-shot i (1..12): "s01.wav" ... "s12.wav".
std::string scapeOneShotFile(int i);
