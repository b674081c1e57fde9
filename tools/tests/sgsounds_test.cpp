// The synthesised sound files: one for every row of the game's table where the game looks for
// it, each file as its recipe says (checked with soxi), loops without a step at the seam, and
// staging that joins folders differing only in case.
#include "sgsounds.h"

#include "audio/sfxrows.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[256];
        size_t n = 0;
        while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
            out.append(chunk, n);
        pclose(pipe);
    }
    return out;
}

fs::path tempDir(const char* name) {
    const fs::path dir =
        fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Stages as the tool does, but synthesises every file once per test program: the stagings of
// the tests below write the same bytes, and synthesis is most of their time.
bool stageSounds(const fs::path& stage, std::string& error) {
    static std::vector<std::vector<uint8_t>> waves;
    return sgStageSounds(
        stage.string(),
        [](size_t index, const sgFile& file) {
            if (index >= waves.size())
                waves.resize(index + 1);
            if (waves[index].empty())
                waves[index] = sgWaveFile(file.recipe);
            return waves[index];
        },
        nullptr, error);
}

TEST(SoundGenerator, EveryRowHasItsFileWhereTheGameLooksAndNoPathIsTwice) {
    const sfxBuiltInRows& table = sfxBuiltIns();
    const std::vector<sgFile> files = sgAllFiles();
    // The rows, two scape beds, the scapes' one-shots and the two intros' speech.
    ASSERT_EQ(files.size(),
              size_t(kSfxRows - 1 + 2 + kScapeOneShots + 2) + std::size(kCampaignSpeechFiles));
    for (int row = 1; row < kSfxRows; ++row) {
        const sfxEntry& e = table.rows[size_t(row)];
        ASSERT_NE(e.fileName, nullptr) << row;
        EXPECT_EQ(files[size_t(row - 1)].path,
                  sgStageRelative(table.folders[e.folder] + e.fileName))
            << row;
    }
    std::set<std::string> seen;
    for (const sgFile& f : files) {
        EXPECT_TRUE(seen.insert(lower(f.path)).second) << f.path;
        EXPECT_EQ(f.path.find('\\'), std::string::npos) << f.path;
        EXPECT_NE(f.path.rfind("sfx/", 0) == 0, f.path.rfind("WorldData/demo/", 0) == 0) << f.path;
    }
    for (const char* expected :
         {"sfx/generic/wav/eng/heroes/marshal/mar001.wav",
          "sfx/generic/wav/eng/heroes/sable/sab109.wav", "WorldData/demo/Wav-eng/s12.wav",
          "WorldData/demo/Wav-eng/l01a.wav", "WorldData/demo/scape/s01.wav",
          "WorldData/demo/scape/l01a.wav", "sfx/Generic/WAV/l01a.wav",
          "sfx/Generic/wav/WATERLAP.WAV", "sfx/demo02intro.wav", "sfx/recoveryintro.wav",
          "WorldData/demo/Wav-eng/brand01.wav", "WorldData/demo/Wav-eng/vance01.wav"})
        EXPECT_EQ(seen.count(lower(expected)), 1u) << expected;
}

TEST(SoundGenerator, TheTableHasEachKindTheGameNeeds) {
    int voices = 0, wideStereo = 0, rate32k = 0, eightBit = 0, loops = 0;
    for (int row = 1; row < kSfxRows; ++row) {
        const sgRecipe r = sgRecipeForRow(row);
        const sfxEntry& e = sfxBuiltIns().rows[size_t(row)];
        // Every speech row is a voice at 11025 Hz mono, and only those.
        EXPECT_EQ(r.kind == sgRecipe::Voice, e.speech != 0) << row;
        if (e.speech) {
            EXPECT_EQ(r.rate, 11025) << row;
            EXPECT_EQ(r.channels, 1) << row;
            ++voices;
        }
        const std::string name = e.fileName;
        EXPECT_EQ(r.loop,
                  name.rfind("engine", 0) == 0 || name == "scoutlp.WAV" || row >= kSfxRows - 7)
            << row;
        wideStereo += r.rate == 44100 && r.channels == 2;
        rate32k += r.rate == 32000;
        eightBit += r.bits == 8;
        loops += r.loop;
        EXPECT_GT(r.frames, r.rate / 20) << row;
        EXPECT_LT(r.frames, r.rate * 4) << row;
    }
    EXPECT_GT(voices, 1000);
    EXPECT_GT(wideStereo, 10);
    EXPECT_GT(rate32k, 10);
    EXPECT_GT(eightBit, 10);
    EXPECT_EQ(loops, 5 + 1 + 7);
}

// One recipe of each kind and format, as written and as soxi reads it back.
struct KindCase {
    const char* name;
    sgRecipe::Kind kind;
    int rate, channels, bits, frames;
    bool loop;
};

TEST(SoundGenerator, SoxiReadsEachKindOfFileAsItsRecipe) {
    const KindCase cases[] = {
        {"voice", sgRecipe::Voice, 11025, 1, 16, 7000, false},
        {"burst", sgRecipe::Noise, 44100, 2, 16, 9000, false},
        {"sweep", sgRecipe::Sweep, 32000, 1, 16, 4001, false},
        {"tone8", sgRecipe::Tone, 11025, 1, 8, 3001, false},
        {"rainloop", sgRecipe::Noise, 22050, 2, 16, 22050, true},
        {"engineloop", sgRecipe::Tone, 22050, 1, 16, 22050, true},
    };
    const fs::path dir = tempDir("sndgen-kinds-");
    for (const KindCase& c : cases) {
        sgRecipe r;
        r.kind = c.kind;
        r.rate = c.rate;
        r.channels = c.channels;
        r.bits = c.bits;
        r.frames = c.frames;
        r.loop = c.loop;
        r.pitch = 300.0f;
        r.pitchEnd = 900.0f;
        const std::vector<uint8_t> bytes = sgWaveFile(r);
        EXPECT_EQ(bytes.size() % 2, 0u) << c.name;
        const fs::path file = dir / (std::string(c.name) + ".wav");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const std::string q = std::string("'").append(file.string()) + "'";
        EXPECT_EQ(std::stoi(run("soxi -r " + q)), c.rate) << c.name;
        EXPECT_EQ(std::stoi(run("soxi -c " + q)), c.channels) << c.name;
        EXPECT_EQ(std::stoi(run("soxi -b " + q)), c.bits) << c.name;
        EXPECT_EQ(std::stol(run("soxi -s " + q)), long(c.frames)) << c.name;
        EXPECT_EQ(run("soxi -e " + q).rfind("Signed Integer PCM", 0) == 0 ||
                      run("soxi -e " + q).rfind("Unsigned Integer PCM", 0) == 0,
                  true)
            << c.name << ": " << run("soxi -e " + q);
        // Audible and unclipped: sox's own peak of the file.
        const std::string stats = run("sox " + q + " -n stat 2>&1");
        const size_t at = stats.find("Maximum amplitude:");
        ASSERT_NE(at, std::string::npos) << stats;
        const double peak = std::stod(stats.substr(at + 18));
        EXPECT_GT(peak, 0.5) << c.name;
        EXPECT_LT(peak, 0.8) << c.name;
    }
    fs::remove_all(dir);
}

// The step from the last frame of one channel to its first, in units of the channel's RMS step
// between neighbouring frames: about 1 where the loop runs on, larger where it jumps.
double seamRatio(const std::vector<float>& s, int channels, int channel) {
    const size_t frames = s.size() / size_t(channels);
    double sum = 0;
    for (size_t i = 1; i < frames; ++i) {
        const double d = s[i * channels + channel] - s[(i - 1) * channels + channel];
        sum += d * d;
    }
    const double rms = std::sqrt(sum / double(frames - 1));
    return std::fabs(s[size_t(channel)] - s[(frames - 1) * channels + channel]) / rms;
}

TEST(SoundGenerator, LoopsRunOnFromTheirLastFrameToTheirFirst) {
    // One seam of filtered noise may jump by chance further than a typical step; over every
    // loop of the game the seams stay below a typical step, where cut noise (no cross-fade)
    // averages above it.
    double total = 0;
    int seams = 0, loops = 0;
    for (const sgFile& f : sgAllFiles()) {
        if (!f.recipe.loop)
            continue;
        const std::vector<float> s = sgSynthesise(f.recipe);
        for (int c = 0; c < f.recipe.channels; ++c, ++seams) {
            const double ratio = seamRatio(s, f.recipe.channels, c);
            EXPECT_LT(ratio, 3.5) << f.path << " channel " << c;
            total += ratio;
        }
        ++loops;
    }
    EXPECT_EQ(loops, 5 + 1 + 7 + 2);
    EXPECT_LT(total / seams, 1.0);
    // A tone cut at no whole number of periods is no loop, which the measure must see.
    sgRecipe tone;
    tone.kind = sgRecipe::Tone;
    tone.pitch = 1000.0f;
    tone.frames = 2000;
    const std::vector<float> s = sgSynthesise(tone);
    // 1001 frames hold 45.4 periods: the cut ends near the opposite phase of where it starts.
    EXPECT_GT(seamRatio(std::vector<float>(s.begin() + 200, s.begin() + 1201), 1, 0), 3.5);
}

TEST(SoundGenerator, StagingJoinsFoldersThatDifferOnlyInCase) {
    const fs::path stage = tempDir("sndgen-stage-");
    fs::create_directories(stage / "SFX" / "generic" / "Wav");
    fs::create_directories(stage / "worlddata");
    std::string error;
    ASSERT_TRUE(stageSounds(stage, error)) << error;
    std::set<std::string> top;
    for (const fs::directory_entry& e : fs::directory_iterator(stage))
        top.insert(e.path().filename().string());
    EXPECT_EQ(top, (std::set<std::string>{"SFX", "worlddata"}));
    // One folder under SFX: "Generic" joined "generic"; beside it only the intros' files.
    std::set<std::string> underSfx;
    for (const fs::directory_entry& e : fs::directory_iterator(stage / "SFX"))
        underSfx.insert(e.path().filename().string() + (e.is_directory() ? "/" : ""));
    EXPECT_EQ(underSfx,
              (std::set<std::string>{"generic/", "demo02intro.wav", "recoveryintro.wav"}));
    EXPECT_TRUE(fs::exists(stage / "SFX/generic/Wav/eng/heroes/marshal/mar001.wav"));
    EXPECT_TRUE(fs::exists(stage / "SFX/generic/Wav/l01a.wav"));
    size_t files = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(stage))
        files += e.is_regular_file();
    EXPECT_EQ(files, sgAllFiles().size());
    // A file where a folder must go makes staging fail with a reason.
    std::ofstream((stage / "blocked").string()) << "x";
    EXPECT_FALSE(sgStageSounds((stage / "blocked").string(), nullptr, error));
    EXPECT_FALSE(error.empty());
    fs::remove_all(stage);
}

TEST(SoundGenerator, EveryLanguageFindsTheEnglishFilesAndARecordedLanguageIsKept) {
    const fs::path stage = tempDir("sndgen-languages-");
    // French recorded for real: its folder must stay a folder of its own.
    fs::create_directories(stage / "sfx/Generic/wav/FRE");
    std::string error;
    ASSERT_TRUE(stageSounds(stage, error)) << error;
    for (const char* word : {"ger", "spa", "ita", "pol"}) {
        EXPECT_TRUE(fs::is_symlink(stage / "sfx/Generic/wav" / word)) << word;
        EXPECT_TRUE(fs::exists(stage / "sfx/Generic/wav" / word / "heroes/marshal/mar001.wav"))
            << word;
        EXPECT_TRUE(fs::is_symlink(stage / "WorldData/demo" / (std::string("Wav-") + word)))
            << word;
    }
    EXPECT_FALSE(fs::is_symlink(stage / "sfx/Generic/wav/FRE"));
    EXPECT_FALSE(fs::exists(stage / "sfx/Generic/wav/fre"));
    EXPECT_TRUE(fs::is_directory(stage / "WorldData/demo/Wav-eng"));
    // Staging again over the links changes nothing and fails nothing.
    ASSERT_TRUE(stageSounds(stage, error)) << error;
    EXPECT_TRUE(fs::is_symlink(stage / "sfx/Generic/wav/ger"));
    fs::remove_all(stage);
}

} // namespace
