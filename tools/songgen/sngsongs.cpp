/*
 * Synthesises the menu, level, win and lose songs and stages them as song files. Each song is a
 * list of patterns, a chord with an intensity from 0 to 3, and a higher intensity adds bass, then
 * drums, then a snare and a driven bass. The patterns are rendered to stereo frames and joined end
 * to end, with a named region marking each one. That audio goes through a temporary Sound Designer
 * file into the song importer, and the result is loaded again to receive its arrangement before
 * the final save.
 */
#include "sngsongs.h"

#include "audio/song/songfile.h"
#include "audio/song/songimport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Semitones count up from 110 Hz: 12 gives 220 Hz and 7 about 164.8 Hz.
double noteHz(int semitones) {
    return 110.0 * std::pow(2.0, semitones / 12.0);
}

// A soft saw: a few harmonics of the note.
double voice(double hz, double t) {
    double v = 0;
    for (int h = 1; h <= 4; ++h)
        v += std::sin(2 * M_PI * hz * h * t) / h;
    return v * 0.5;
}

} // namespace

std::vector<sngSong> sngAllSongs() {
    // The level song: its opening, then the same four chords at each intensity.
    static const char* const names[3][4] = {{"quiet e", "quiet c", "quiet d", "quiet b"},
                                            {"battle e", "battle c", "battle d", "battle b"},
                                            {"heavy e", "heavy c", "heavy d", "heavy b"}};
    // Roots in semitones above A, matching the names: 7 is E, 3 is C, 5 is D, 2 is B. With the
    // flags below they make E minor, C major, D major and B minor.
    const int roots[4] = {7, 3, 5, 2};
    const bool minors[4] = {true, false, false, true};
    std::vector<sngPattern> level = {{"opening", 7, true, 0}};
    for (int intensity = 1; intensity <= 3; ++intensity)
        for (int j = 0; j < 4; ++j)
            level.push_back({names[intensity - 1][j], roots[j], minors[j], intensity});
    // The four numbers closing each song are its a, b, c and d, which sngMakeSong hands to
    // arrange().
    return {
        {"sfx/menu/menu01.dsf",
         {{"menu opening", 0, true, 0},
          {"menu a", 0, true, 1},
          {"menu f", 8, false, 1},
          {"menu c", 3, false, 1},
          {"menu g", 10, false, 1}},
         1,
         1,
         1,
         4},
        {"sfx/desert/g02.dsf", level, 1, 1, 1, 4},
        {"sfx/win/win.dsf",
         {{"win fanfare", 3, false, 2},
          {"win c", 3, false, 2},
          {"win g", 10, false, 2},
          {"win f", 8, false, 2}},
         1,
         1,
         1,
         3},
        {"sfx/lose/lose.dsf",
         {{"lose opening", 0, true, 0},
          {"lose a", 0, true, 0},
          {"lose d", 5, true, 1},
          {"lose e", 7, true, 0}},
         1,
         1,
         1,
         3},
    };
}

// Returns interleaved left and right samples; the same pattern and seed give the same samples.
std::vector<int16_t> sngPatternFrames(const sngPattern& p, uint32_t seed) {
    std::vector<int16_t> out(size_t(kSngPatternFrames) * 2);
    const double beat = 0.5; // 120 beats a minute, four to a pattern
    const int third = p.minor ? 3 : 4;
    // Root, third and fifth, an octave above the bass: root 0 in minor gives semitones 12, 15 and
    // 19, or about 220, 262 and 330 Hz.
    const double chord[3] = {noteHz(p.root + 12), noteHz(p.root + 12 + third), noteHz(p.root + 19)};
    const double bassHz = noteHz(p.root);
    uint32_t noise = seed * 2654435761u + 1;
    for (int i = 0; i < kSngPatternFrames; ++i) {
        const double t = double(i) / kSngRate;
        const double inBeat = std::fmod(t, beat);
        const int beatNo = int(t / beat);
        const double inEighth = std::fmod(t, beat / 2);
        // Pad: swells in and out over the pattern, so patterns join without a click.
        const double swell = std::sin(M_PI * t / (kSngPatternFrames / double(kSngRate)));
        double left = 0.22 * swell * (voice(chord[0], t) + 0.7 * voice(chord[2], t));
        // The root is detuned by 0.3 percent against the left channel, which widens the pad.
        double right = 0.22 * swell * (voice(chord[1], t) + 0.7 * voice(chord[0] * 1.003, t));
        if (p.intensity >= 1) {
            // Only the decay restarts, on each beat or, at intensity 3, each eighth; the sine
            // itself runs on with t.
            const double step = p.intensity >= 3 ? inEighth : inBeat;
            double b = std::sin(2 * M_PI * bassHz * t) * std::exp(-step * 6.0) * 0.35;
            if (p.intensity >= 3)
                b = std::tanh(b * 4.0) * 0.45;
            left += b;
            right += b;
        }
        // Advances on every frame, even when no drum plays, so the noise depends on the seed and
        // not on the intensity. The lowest bits of such a generator repeat quickly, so the sample
        // is taken from bits 8 to 23.
        noise = noise * 1664525u + 1013904223u;
        const double white = (int32_t(noise >> 8 & 0xFFFF) - 32768) / 32768.0;
        if (p.intensity >= 2) {
            if (beatNo % 2 == 0) {
                // Kick: a falling sine.
                const double hz = 50 + 90 * std::exp(-inBeat * 30);
                const double k = std::sin(2 * M_PI * hz * inBeat) * std::exp(-inBeat * 12) * 0.5;
                left += k;
                right += k;
            }
            const double hat = white * std::exp(-inEighth * 90) * 0.12;
            left += hat * 0.6;
            right += hat;
        }
        if (p.intensity >= 3 && beatNo % 2 == 1) {
            const double snare = (white * 0.7 + std::sin(2 * M_PI * 190 * inBeat) * 0.3) *
                                 std::exp(-inBeat * 18) * 0.45;
            left += snare;
            right += snare * 0.8;
        }
        // The layers can add up to more than 1, so the sum is clamped first; the peak of 26000
        // then fits 16 bits without wrapping.
        out[size_t(2 * i)] = int16_t(std::lrint(std::clamp(left, -1.0, 1.0) * 26000));
        out[size_t(2 * i + 1)] = int16_t(std::lrint(std::clamp(right, -1.0, 1.0) * 26000));
    }
    return out;
}

bool sngMakeSong(const sngSong& song, const std::string& target, std::string& error) {
    std::vector<int16_t> frames;
    std::vector<songRegion> regions;
    uint32_t seed = 1;
    for (const sngPattern& p : song.patterns) {
        const std::vector<int16_t> pattern = sngPatternFrames(p, seed++);
        // Regions count frames, not samples, hence the halving; one region's end is the next one's
        // start.
        const uint32_t first = uint32_t(frames.size() / 2);
        frames.insert(frames.end(), pattern.begin(), pattern.end());
        regions.push_back({p.name, first, uint32_t(frames.size() / 2)});
    }
    const std::vector<uint8_t> source = soundDesignerImage(frames, regions, song.path);
    const std::string sourcePath = target + ".sd2";
    if (std::FILE* f = std::fopen(sourcePath.c_str(), "wb")) {
        const bool written = std::fwrite(source.data(), 1, source.size(), f) == source.size();
        // Buffered data may fail to reach the disk until the close, so its result counts too.
        if (std::fclose(f) != 0 || !written) {
            error = "cannot write " + sourcePath;
            return false;
        }
    } else {
        error = "cannot write " + sourcePath;
        return false;
    }
    const bool imported = importSong(sourcePath.c_str(), target.c_str(), false, nullptr, error);
    // Removed before the result is checked, so a failed import leaves no intermediate file behind.
    std::remove(sourcePath.c_str());
    if (!imported)
        return false;
    songFile file;
    // load() and save() return true on failure, the reverse of importSong().
    if (file.load(target.c_str())) {
        error = "cannot read back " + target;
        return false;
    }
    file.arrange(song.a, song.b, song.c, song.d);
    if (file.save()) {
        error = "cannot save the arrangement of " + target;
        return false;
    }
    return true;
}

bool sngStageSongs(const std::string& stage, FILE* log, std::string& error) {
    for (const sngSong& song : sngAllSongs()) {
        const fs::path target = fs::path(stage) / song.path;
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        // The error code decides, because create_directories also returns false when the folder
        // already exists.
        if (ec) {
            error = "cannot make " + target.parent_path().string() + ": " + ec.message();
            return false;
        }
        if (!sngMakeSong(song, target.string(), error))
            return false;
        if (log)
            std::fprintf(log, "%s: %zu patterns\n", song.path, song.patterns.size());
    }
    return true;
}
