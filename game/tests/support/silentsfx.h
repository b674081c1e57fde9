// Short silent WAV files where the sound-effect table looks for its rows' files: a test that
// opens the sound system reads which rows a play asked for from the rows that got a sample.
#pragma once

#include <cstdint>
#include <filesystem>

namespace jxtest {

// A silent 22050 Hz mono WAV of the length in ms where the row's file is looked for, with root
// the folder above the working folder (the game's "..\" folders land there).
void placeSilentSfxRow(const std::filesystem::path& root, int32_t row, int ms = 50);

} // namespace jxtest
