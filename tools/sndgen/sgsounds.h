// The game's sound files, synthesised: one WAV for every row of the sound-effect table (the
// rows come from the game's own table, so a new row gets its file), the hero folders, the
// language speech and both ambient scapes. Each file follows a recipe: noise bursts, tones and
// sweeps for effects, formant chirps for voices, seamless loops for what plays looped.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct sgRecipe {
    enum Kind { Noise, Tone, Sweep, Voice };
    Kind kind = Tone;
    int rate = 22050;
    int channels = 1;
    int bits = 16;
    int frames = 0;
    bool loop = false;       // the last frame runs on into the first without a step
    float pitch = 440.0f;    // Hz: the tone, the sweep's start, the voice's base
    float pitchEnd = 440.0f; // Hz: the sweep's end, the voice's last base
    uint32_t seed = 1;
};

struct sgFile {
    std::string path; // relative to the stage, '/'-separated, as the game's folders spell it
    sgRecipe recipe;
};

// The skirmish level's intro speech, named by the soundtrack of its movie ("demo02.movie").
constexpr const char* kIntroSpeechFile = "..\\sfx\\demo02intro.wav";
// The campaign's Recovery opens with a short flight of its own ("demo02.movie" beside the
// mission); its soundtrack is this one line, no longer than the flight's second.
constexpr const char* kRecoveryIntroFile = "..\\sfx\\recoveryintro.wav";

// The campaign's own radio speech, one line of each mission's hero (the missions' "SCOM" actions
// name them), in the language speech folder.
constexpr const char* kCampaignSpeechFiles[] = {"..\\WorldData\\demo\\Wav-eng\\brand01.wav",
                                                "..\\WorldData\\demo\\Wav-eng\\vance01.wav"};

// Every file to stage, the table's rows first (row order), then the scapes' own files, then the
// intro speech, Recovery's intro line, then the campaign's speech.
std::vector<sgFile> sgAllFiles();

// The recipe of row `row` (1..) of the sound-effect table.
sgRecipe sgRecipeForRow(int row);

// The samples of a recipe, interleaved, full scale +-1.
std::vector<float> sgSynthesise(const sgRecipe& recipe);
// The whole RIFF/WAVE file of a recipe (PCM, 8 or 16 bits).
std::vector<uint8_t> sgWaveFile(const sgRecipe& recipe);

// A game path ("..\sfx\Generic\wav\x.wav", relative to the program's folder) as a path relative
// to the stage ("sfx/Generic/wav/x.wav").
std::string sgStageRelative(const std::string& gamePath);

// Writes every file under `stage`. Folders that differ from an existing one only in the case of
// letters are the existing one (the game finds files by name without regard to case). Reports
// each folder's count on `log` (may be null). False with `error` on the first failure.
bool sgStageSounds(const std::string& stage, FILE* log, std::string& error);

// The same with each file's bytes from `wave` (given the file's index in sgAllFiles() and the
// file), so that a caller staging more than once can synthesise once.
using sgWaveSource = std::function<std::vector<uint8_t>(size_t index, const sgFile& file)>;
bool sgStageSounds(const std::string& stage, const sgWaveSource& wave, FILE* log,
                   std::string& error);
