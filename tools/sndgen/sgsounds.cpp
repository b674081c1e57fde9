// The game's sound files (see sgsounds.h).
#include "sgsounds.h"

#include "audio/sfxrows.h"
#include "shell/languagewords.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A small fixed generator, so that every build makes the same files.
struct Lcg {
    uint32_t state;
    explicit Lcg(uint32_t seed) : state(seed * 2654435761u + 1u) {}
    // Uniform in [0, 1).
    double next() {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    }
};

uint32_t hashRow(int row) {
    uint32_t h = uint32_t(row) * 0x9E3779B1u;
    h ^= h >> 15;
    h *= 0x85EBCA77u;
    return h ^ (h >> 13);
}

int framesOf(int rate, double seconds) {
    return std::max(1, int(std::lround(rate * seconds)));
}

// A two-pole resonator: the formants of the voices.
struct Resonator {
    double y1 = 0, y2 = 0;
    double step(double x, double freq, double bandwidth, int rate) {
        const double r = std::exp(-kPi * bandwidth / rate);
        const double c = 2.0 * r * std::cos(2.0 * kPi * freq / rate);
        const double y = (1.0 - r) * x + c * y1 - r * r * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// A short attack and an exponential fall; a loop keeps its level throughout.
double envelope(const sgRecipe& r, int i) {
    if (r.loop)
        return 1.0;
    const double attack = std::min(1.0, i / (0.005 * r.rate));
    return attack * std::exp(-4.0 * i / double(r.frames));
}

// One channel of length `n` (a loop's extra tail included).
std::vector<double> channel(const sgRecipe& r, int n, int which) {
    std::vector<double> out(size_t(n), 0.0);
    Lcg random(r.seed + uint32_t(which) * 7919u);
    switch (r.kind) {
    case sgRecipe::Noise: {
        // White noise through a one-pole low-pass whose corner is the recipe's pitch.
        const double a = 1.0 - std::exp(-2.0 * kPi * r.pitch / r.rate);
        double y = 0;
        for (int i = 0; i < n; ++i) {
            y += a * ((random.next() * 2.0 - 1.0) - y);
            out[size_t(i)] = y * envelope(r, std::min(i, r.frames - 1));
        }
        break;
    }
    case sgRecipe::Tone: {
        // A loop's pitch is rounded to whole cycles over the loop, and so is its tremolo.
        double f = r.pitch;
        if (r.loop)
            f = std::max(1.0, std::round(f * r.frames / r.rate)) * r.rate / r.frames;
        const double tremolo = r.loop ? 2.0 * r.rate / r.frames : 6.0;
        // From the crest, where the wave is flattest, so that a loop's seam is no steep step.
        const double phase = kPi / 2 + which * 0.5;
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / r.rate;
            const double w = 2.0 * kPi * f * t + phase;
            const double s = std::sin(w) + 0.35 * std::sin(2.0 * w);
            out[size_t(i)] = s * (0.8 + 0.2 * std::sin(2.0 * kPi * tremolo * t)) *
                             envelope(r, std::min(i, r.frames - 1));
        }
        break;
    }
    case sgRecipe::Sweep: {
        double phase = which * 0.5;
        for (int i = 0; i < n; ++i) {
            const double k = double(i) / std::max(1, r.frames - 1);
            const double f = r.pitch * std::pow(double(r.pitchEnd) / r.pitch, std::min(k, 1.0));
            phase += 2.0 * kPi * f / r.rate;
            out[size_t(i)] = std::sin(phase) * envelope(r, std::min(i, r.frames - 1));
        }
        break;
    }
    case sgRecipe::Voice: {
        // A gliding pulse train through two formants that move, in a few syllables.
        Resonator f1, f2;
        double phase = 0;
        const int syllables = 2 + int(r.seed % 3);
        for (int i = 0; i < n; ++i) {
            const double k = double(i) / std::max(1, r.frames - 1);
            const double f0 = r.pitch + (r.pitchEnd - r.pitch) * k;
            phase += f0 / r.rate;
            phase -= std::floor(phase);
            const double pulse = 1.0 - 2.0 * phase + 0.05 * (random.next() - 0.5);
            const double chirp = std::sin(kPi * syllables * k);
            const double formant1 = 450.0 + 350.0 * chirp * chirp;
            const double formant2 = 1100.0 + 900.0 * k;
            const double v = f1.step(pulse, formant1, 90.0, r.rate) +
                             0.6 * f2.step(pulse, formant2, 120.0, r.rate);
            out[size_t(i)] = v * std::fabs(chirp);
        }
        break;
    }
    }
    return out;
}

// The loop's seam: the tail beyond the loop fades out over the loop's start as the start fades
// in, so the last frame leads into the first as it led into the tail.
std::vector<double> seamless(const std::vector<double>& x, int frames, int fade) {
    std::vector<double> y(x.begin(), x.begin() + frames);
    for (int i = 0; i < fade; ++i) {
        const double w = double(i) / fade;
        y[size_t(i)] = x[size_t(i)] * w + x[size_t(frames + i)] * (1.0 - w);
    }
    return y;
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFFu);
    put16(out, v >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(tag[i]));
}

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The entry of `dir` named `name` up to case, or `dir / name` when there is none.
fs::path existingUpToCase(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    if (fs::exists(dir / name, ec))
        return dir / name;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
        if (lower(e.path().filename().string()) == lower(name))
            return e.path();
    return dir / name;
}

// The folder of `path` (below `stage`) that holds one language's files: a component named by the
// English word alone ("eng") or ending in it ("Wav-eng"); empty when there is none.
fs::path englishFolderOf(const fs::path& stage, const fs::path& path) {
    fs::path at = stage;
    for (const fs::path& part : path.lexically_relative(stage)) {
        at /= part;
        const std::string name = lower(part.string());
        if (name == kLanguageWords[0] ||
            (name.size() > 4 &&
             name.compare(name.size() - 4, 4, std::string("-") + kLanguageWords[0]) == 0))
            return at;
    }
    return {};
}

// The sounds are made once, in English: every other language's folder is a link to the English
// one, so that a game set to another language finds the same files. A folder that exists
// already (a language recorded for real) is left as it is.
bool linkLanguageFolders(const std::set<fs::path>& english, std::string& error) {
    for (const fs::path& folder : english) {
        const std::string name = folder.filename().string();
        const std::string stem = name.substr(0, name.size() - 3);
        for (int language = 1; language < kLanguageCount; ++language) {
            const fs::path link =
                existingUpToCase(folder.parent_path(), stem + kLanguageWords[language]);
            std::error_code ec;
            if (fs::exists(fs::symlink_status(link, ec)))
                continue;
            fs::create_directory_symlink(name, link, ec);
            if (ec) {
                error = "cannot link " + link.string() + ": " + ec.message();
                return false;
            }
        }
    }
    return true;
}

} // namespace

sgRecipe sgRecipeForRow(int row) {
    const sfxBuiltInRows& table = sfxBuiltIns();
    const sfxEntry& e = table.rows.at(size_t(row));
    const uint32_t h = hashRow(row);
    Lcg random(h);
    sgRecipe r;
    r.seed = h;
    if (e.speech) {
        // Voices: the advisor, the unit voices by weight class and kind, the heroes, speech.
        static const float kBase[kSfxFolders] = {140, 120, 95,  170, 130, 105, 115,
                                                 90,  160, 150, 175, 125, 110, 135,
                                                 100, 115, 180, 145, 95,  165, 140};
        r.kind = sgRecipe::Voice;
        r.rate = 11025;
        r.pitch = kBase[e.folder];
        r.pitchEnd = r.pitch * float(0.8 + 0.4 * random.next());
        r.frames = framesOf(r.rate, 0.45 + 0.5 * random.next());
        return r;
    }
    const size_t loopsFrom = table.rows.size() - 7;
    if (size_t(row) >= loopsFrom) {
        // The ambient loops: stereo rain and water.
        r.kind = sgRecipe::Noise;
        r.channels = 2;
        r.loop = true;
        r.pitch = float(600 + 400 * (row - int(loopsFrom)));
        r.frames = framesOf(r.rate, 3.0);
        return r;
    }
    const std::string name = table.names[size_t(row)];
    if (name.rfind("engine", 0) == 0 || name.find("lp.") != std::string::npos) {
        // Engines and motors that run while their owner moves.
        r.kind = sgRecipe::Tone;
        r.loop = true;
        r.pitch = float(60 + 8 * (row % 14));
        r.frames = framesOf(r.rate, 1.0);
        return r;
    }
    switch (h % 7) {
    case 0:
        r.rate = 44100;
        r.channels = 2;
        break;
    case 1:
        r.rate = 32000;
        break;
    case 2:
        r.rate = 11025;
        r.bits = 8;
        break;
    default:
        break;
    }
    r.kind = sgRecipe::Kind((h >> 3) % 3);
    r.pitch =
        float(r.kind == sgRecipe::Noise ? 800 + 3000 * random.next() : 150 + 1200 * random.next());
    r.pitchEnd = r.pitch * float(random.next() < 0.5 ? 0.3 : 2.5);
    r.frames = framesOf(r.rate, 0.12 + 0.4 * random.next());
    return r;
}

std::vector<sgFile> sgAllFiles() {
    const sfxBuiltInRows& table = sfxBuiltIns();
    std::vector<sgFile> files;
    for (size_t row = 1; row < table.rows.size(); ++row) {
        const sfxEntry& e = table.rows[row];
        files.push_back(
            {sgStageRelative(table.folders[e.folder] + e.fileName), sgRecipeForRow(int(row))});
    }
    // The scapes: a looping bed each, and the game's one-shots.
    sgRecipe bed;
    bed.kind = sgRecipe::Noise;
    bed.channels = 2;
    bed.loop = true;
    bed.pitch = 350.0f;
    bed.frames = framesOf(bed.rate, 4.0);
    bed.seed = 11;
    files.push_back({sgStageRelative(std::string(kGenericScapeFolder) + kScapeLoopFile), bed});
    bed.pitch = 900.0f;
    bed.seed = 12;
    files.push_back({sgStageRelative(std::string(kGameScapeFolder) + kScapeLoopFile), bed});
    for (int i = 1; i <= kScapeOneShots; ++i) {
        sgRecipe shot;
        shot.kind = i % 2 ? sgRecipe::Sweep : sgRecipe::Noise;
        shot.pitch = float(300 + 150 * i);
        shot.pitchEnd = shot.pitch * 1.8f;
        shot.frames = framesOf(shot.rate, 0.8);
        shot.seed = uint32_t(100 + i);
        files.push_back(
            {sgStageRelative(std::string(kGameScapeFolder) + scapeOneShotFile(i)), shot});
    }
    // The skirmish level's intro movie speaks once, over its flight.
    sgRecipe intro;
    intro.kind = sgRecipe::Voice;
    intro.pitch = 140.0f;
    intro.pitchEnd = 110.0f;
    intro.frames = framesOf(intro.rate, 2.5);
    intro.seed = 202;
    files.push_back({sgStageRelative(kIntroSpeechFile), intro});
    // Recovery's one-second flight: a short call over it, in a voice of its own.
    sgRecipe recovery;
    recovery.kind = sgRecipe::Voice;
    recovery.rate = 11025;
    recovery.pitch = 180.0f;
    recovery.pitchEnd = 150.0f;
    recovery.frames = framesOf(recovery.rate, 0.8);
    recovery.seed = 203;
    files.push_back({sgStageRelative(kRecoveryIntroFile), recovery});
    // The campaign's heroes on the radio: a line each, in a voice of its own.
    uint32_t seed = 301;
    float pitch = 125.0f;
    for (const char* line : kCampaignSpeechFiles) {
        sgRecipe radio;
        radio.kind = sgRecipe::Voice;
        radio.rate = 11025;
        radio.pitch = pitch;
        radio.pitchEnd = pitch * 0.85f;
        radio.frames = framesOf(radio.rate, 2.0);
        radio.seed = seed++;
        pitch += 30.0f;
        files.push_back({sgStageRelative(line), radio});
    }
    return files;
}

std::vector<float> sgSynthesise(const sgRecipe& r) {
    const int fade = r.loop ? std::max(1, r.frames / 8) : 0;
    std::vector<std::vector<double>> channels;
    for (int c = 0; c < r.channels; ++c) {
        std::vector<double> x = channel(r, r.frames + fade, c);
        channels.push_back(r.loop && r.kind != sgRecipe::Tone
                               ? seamless(x, r.frames, fade)
                               : std::vector<double>(x.begin(), x.begin() + r.frames));
    }
    double peak = 1e-9;
    for (const auto& ch : channels)
        for (double v : ch)
            peak = std::max(peak, std::fabs(v));
    std::vector<float> out;
    out.reserve(size_t(r.frames) * size_t(r.channels));
    for (int i = 0; i < r.frames; ++i)
        for (const auto& ch : channels)
            out.push_back(float(0.7 * ch[size_t(i)] / peak));
    return out;
}

std::vector<uint8_t> sgWaveFile(const sgRecipe& r) {
    const std::vector<float> samples = sgSynthesise(r);
    const uint32_t bytesPerSample = uint32_t(r.bits / 8);
    const auto dataBytes = uint32_t(samples.size() * bytesPerSample);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes + 1);
    putTag(out, "RIFF");
    put32(out, 36 + dataBytes + (dataBytes & 1u));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);
    put16(out, uint32_t(r.channels));
    put32(out, uint32_t(r.rate));
    put32(out, uint32_t(r.rate) * uint32_t(r.channels) * bytesPerSample);
    put16(out, uint32_t(r.channels) * bytesPerSample);
    put16(out, uint32_t(r.bits));
    putTag(out, "data");
    put32(out, dataBytes);
    for (float s : samples) {
        if (r.bits == 8)
            out.push_back(uint8_t(128 + std::lround(s * 127.0f)));
        else
            put16(out, uint32_t(uint16_t(int16_t(std::lround(s * 32767.0f)))));
    }
    if (dataBytes & 1u)
        out.push_back(0); // chunks are padded to an even size
    return out;
}

std::string sgStageRelative(const std::string& gamePath) {
    std::string p = gamePath;
    std::replace(p.begin(), p.end(), '\\', '/');
    while (p.rfind("../", 0) == 0)
        p.erase(0, 3);
    return p;
}

bool sgStageSounds(const std::string& stage, FILE* log, std::string& error) {
    return sgStageSounds(
        stage, [](size_t, const sgFile& file) { return sgWaveFile(file.recipe); }, log, error);
}

bool sgStageSounds(const std::string& stage, const sgWaveSource& wave, FILE* log,
                   std::string& error) {
    std::map<std::string, fs::path> folders; // by lower-case stage-relative name
    std::map<std::string, int> counts;
    std::set<fs::path> english;
    const std::vector<sgFile> files = sgAllFiles();
    for (size_t index = 0; index < files.size(); ++index) {
        const sgFile& file = files[index];
        const size_t slash = file.path.rfind('/');
        const std::string folder = file.path.substr(0, slash);
        auto found = folders.find(lower(folder));
        if (found == folders.end()) {
            fs::path dir = stage;
            size_t from = 0;
            while (from <= folder.size()) {
                const size_t to = std::min(folder.find('/', from), folder.size());
                dir = existingUpToCase(dir, folder.substr(from, to - from));
                from = to + 1;
            }
            std::error_code ec;
            fs::create_directories(dir, ec);
            if (ec) {
                error = "cannot make " + dir.string() + ": " + ec.message();
                return false;
            }
            found = folders.emplace(lower(folder), dir).first;
            if (fs::path e = englishFolderOf(stage, dir); !e.empty())
                english.insert(e);
        }
        const fs::path target = existingUpToCase(found->second, file.path.substr(slash + 1));
        const std::vector<uint8_t> bytes = wave(index, file);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        if (!out) {
            error = "cannot write " + target.string();
            return false;
        }
        ++counts[folder];
    }
    if (!linkLanguageFolders(english, error))
        return false;
    if (log)
        for (const auto& [folder, n] : counts)
            std::fprintf(log, "  %s: %d files\n", folder.c_str(), n);
    return true;
}
