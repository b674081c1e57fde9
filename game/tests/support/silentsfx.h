// Short silent WAV files where the sound-effect table looks for its rows' files: a test that
// opens the sound system reads which rows a play asked for from the rows that got a sample.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace jxtest {

// A silent 22050 Hz mono WAV of the length in ms where the row's file is looked for, with root
// the folder above the working folder (the game's "..\" folders land there).
void placeSilentSfxRow(const std::filesystem::path& root, int32_t row, int ms = 50);

// The sound system open in manual mode, with the rows' silent files below root, for as long as
// the object lives (the working folder is root/bin, as the game's).
class silentSfxRows {
  public:
    silentSfxRows(const std::filesystem::path& root, std::vector<int32_t> rows);
    ~silentSfxRows();
    silentSfxRows(const silentSfxRows&) = delete;
    silentSfxRows& operator=(const silentSfxRows&) = delete;
    // Which of the rows a play asked for since the last call.
    std::vector<int32_t> heard();

  private:
    std::vector<int32_t> rows;
};

} // namespace jxtest
