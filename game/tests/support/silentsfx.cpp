// The silent WAV files of the sound-effect rows.
#include "tests/support/silentsfx.h"

#include "audio/sfxtable.h"
#include "audio/soundsystem.h"

#include "helpers/testutil.h"
#include "sndsound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace jxtest {

void placeSilentSfxRow(const std::filesystem::path& root, int32_t row, int ms) {
    char path[260];
    ASSERT_TRUE(sfxEntryPath(sfxTable[row], path, sizeof path)) << row;
    // Skips the three characters of the leading "..\", so "..\a\b.wav" becomes a/b.wav below root.
    std::string relative(path + 3);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // Rounds up to whole frames: 50 ms gives 1102.5, so 1103 frames and, at two bytes each, 2206
    // data bytes.
    const uint32_t frames = uint32_t((22050 * ms + 999) / 1000);
    std::string wave;
    // Writes the low byte first, as WAV needs: 22050 (0x5622) in four bytes goes out as 22 56 00
    // 00.
    auto put = [&wave](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wave.push_back(char(v >> (8 * i)));
    };
    wave += "RIFF";
    // The RIFF size leaves out its own eight-byte header: 4 for "WAVE", 24 for the format chunk
    // and 8 for the data header make 36, plus the samples.
    put(36 + frames * 2, 4);
    wave += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(22050, 4);
    put(44100, 4);
    put(2, 2);
    put(16, 2);
    wave += "data";
    put(frames * 2, 4);
    wave.append(frames * 2, '\0');
    oxtest::writeBytes(root / relative, wave);
}

silentSfxRows::silentSfxRows(const std::filesystem::path& root, std::vector<int32_t> rows)
    : rows(std::move(rows)) {
    std::filesystem::create_directories(root / "bin");
    std::filesystem::current_path(root / "bin");
    sndOptions options;
    options.manual = true;
    sndSetOptions(options);
    EXPECT_TRUE(theSoundSystem.init(nullptr));
    // The parameter of the same name was moved from, so the loop has to read the member.
    for (int32_t row : this->rows)
        placeSilentSfxRow(root, row);
}

silentSfxRows::~silentSfxRows() {
    theSoundSystem.shutdown();
    sndSetOptions(sndOptions());
}

std::vector<int32_t> silentSfxRows::heard() {
    std::vector<int32_t> asked;
    for (int32_t row : rows)
        if (sfxTable[row].sample)
            asked.push_back(row);
    // Dropping the samples after the rows are read makes the next call report only later plays.
    theSoundSystem.releaseAll();
    return asked;
}

} // namespace jxtest
