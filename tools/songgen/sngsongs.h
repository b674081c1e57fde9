// The game's four songs, synthesised: chords, bass and percussion at 22050 Hz stereo, written as a
// Sound Designer II source with one region per pattern, imported as the game's song import does
// and arranged into conditions: an opening pattern, then looping conditions whose first pattern
// is a Cycle pattern. The level song has three conditions after its opening, from quiet to the
// heaviest fighting.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct sngPattern {
    const char* name;
    int root; // the chord's root, in semitones above A 110 Hz
    bool minor;
    int intensity; // 0 a pad alone, 1 with bass, 2 with kick and hats, 3 with snare and driven bass
};

struct sngSong {
    const char* path; // relative to the stage, '/'-separated
    std::vector<sngPattern> patterns;
    // The arrangement: parts of b patterns and conditions of a parts first, then c and d.
    int a, b, c, d;
};

constexpr int kSngRate = 22050;
constexpr int kSngPatternFrames = 2 * kSngRate;

std::vector<sngSong> sngAllSongs();
// A pattern's frames, interleaved stereo.
std::vector<int16_t> sngPatternFrames(const sngPattern& pattern, uint32_t seed);
// Makes the song at the target path; false with `error` set.
bool sngMakeSong(const sngSong& song, const std::string& target, std::string& error);
bool sngStageSongs(const std::string& stage, FILE* log, std::string& error);
