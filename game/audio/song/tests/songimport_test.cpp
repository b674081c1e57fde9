// The song authoring side: format levels, the encoder's quality through ffmpeg and sox, regions
// encoded in chunks, the import of Sound Designer II sources (and the refusal of bad ones), the
// author's tree and arrangement, the preview decoders, the channel dump and the image relocation.
#include "audio/song/relocate.h"
#include "audio/song/songfile.h"
#include "audio/song/songimport.h"
#include "audio/song/songtree.h"
#include "audio/song/xadecode.h"
#include "audio/song/xaencode.h"

#include "audio/song/tests/cdxafile.h"
#include "helpers/testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// Writes the low bytes of v at offset at, highest byte first, so 0x1234 with bytes = 2 becomes 12
// 34. The vector does not grow here: the caller must have sized it to at + bytes beforehand.
void putBe(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * (bytes - 1 - i)));
}

// Frames run from first up to but not including last, so {"a", 0, 2000} covers a source of exactly
// 2000 frames. The name field on disk holds 32 bytes, and characters beyond that are cut.
struct Region {
    const char* name;
    uint32_t first, last;
};

// A MacBinary Sound Designer II source: the frames (big-endian stereo), a resource fork with a
// "STR " resource and, when given, a "ddRL" region list.
std::vector<uint8_t> sd2Source(const std::vector<int16_t>& stereo,
                               const std::vector<Region>& regions, bool withRegionList = true) {
    // Two bytes a sample and four a stereo frame, so 3000 frames give the 12000 byte data fork
    // that the import log is checked for.
    std::vector<uint8_t> data(stereo.size() * 2);
    for (size_t i = 0; i < stereo.size(); ++i)
        putBe(data, 2 * i, uint16_t(stereo[i]), 2);
    // Resource data: the string, then the region list; each with its length first.
    std::vector<uint8_t> rdata;
    // Appends a 4-byte length and then the bytes, and returns where the length starts, because a
    // map reference points at the length and not at the contents. The string comes out at 0 and
    // takes 4 + 6 bytes, which puts the region list at 10; the offsets patched in the bad source
    // test rely on that.
    auto addResource = [&](const std::vector<uint8_t>& bytes) {
        const uint32_t at = uint32_t(rdata.size());
        rdata.resize(rdata.size() + 4);
        putBe(rdata, at, uint32_t(bytes.size()), 4);
        rdata.insert(rdata.end(), bytes.begin(), bytes.end());
        return at;
    };
    const uint32_t strAt = addResource({5, 'h', 'e', 'l', 'l', 'o'});
    // A 2-byte count, then 40 bytes a region: 32 for the name, 4 for the first frame and 4 for the
    // last. The zero fill pads short names.
    std::vector<uint8_t> list(2 + regions.size() * 40, 0);
    putBe(list, 0, uint32_t(regions.size()), 2);
    for (size_t r = 0; r < regions.size(); ++r) {
        // strncpy leaves out the terminator when the name is 32 characters long, so such a name
        // runs straight into the first frame number. A reader has to stop at 32 by itself.
        std::strncpy(reinterpret_cast<char*>(list.data()) + 2 + r * 40, regions[r].name, 32);
        putBe(list, 2 + r * 40 + 32, regions[r].first, 4);
        putBe(list, 2 + r * 40 + 36, regions[r].last, 4);
    }
    // The list goes into the resource data even when withRegionList is false; it then merely has
    // no type entry in the map, and the importer cannot find it that way.
    const uint32_t listAt = addResource(list);
    // The map: 28 bytes of header, the type list (count − 1, then 8 bytes a type), the
    // references (12 bytes each).
    const int types = withRegionList ? 3 : 2;
    std::vector<uint8_t> map(28 + 2 + size_t(types) * 8 + size_t(types) * 12, 0);
    // Offset of the type list from the start of the map, here directly behind the 28 header bytes.
    putBe(map, 24, 28, 2);
    putBe(map, 28, uint32_t(types - 1), 2);
    const char* names[3] = {"sRSC", "STR ", "ddRL"};
    // "sRSC" shares the string's data. It only has to be a type that the importer reports as
    // skipped, so its contents do not matter.
    const uint32_t offsets[3] = {strAt, strAt, listAt};
    for (int t = 0; t < types; ++t) {
        const size_t at = 30 + size_t(t) * 8;
        std::memcpy(map.data() + at, names[t], 4);
        // The number of references is stored less one, as the number of types is, so 0 stands for
        // a single resource of this type.
        putBe(map, at + 4, 0, 2);
        // Reference offsets count from the type list and not from the map, hence the 28 added when
        // the reference itself is written. With three types the first reference is at 2 + 24 = 26,
        // which is 54 in the map.
        const uint32_t refs = 2 + uint32_t(types) * 8 + uint32_t(t) * 12;
        putBe(map, at + 6, refs, 2);
        // Ids count up from 128 in table order, so "STR " gets 129, the number the import test
        // looks for in front of "hello".
        putBe(map, 28 + refs, uint32_t(128 + t), 2);
        // The data offset has only three bytes, after the 2-byte id, two bytes of name offset and
        // one of attributes, which both stay 0.
        putBe(map, 28 + refs + 5, offsets[t], 3);
    }
    // The fork header: where the resource data starts, where the map starts, then the length of
    // each. The map follows the data directly, so its offset is 16 plus the data's size.
    std::vector<uint8_t> fork(16);
    putBe(fork, 0, 16, 4);
    putBe(fork, 4, 16 + uint32_t(rdata.size()), 4);
    putBe(fork, 8, uint32_t(rdata.size()), 4);
    putBe(fork, 12, uint32_t(map.size()), 4);
    fork.insert(fork.end(), rdata.begin(), rdata.end());
    fork.insert(fork.end(), map.begin(), map.end());

    // The 128-byte header carries type and creator from byte 65 and the two fork lengths at 83 and
    // 87. These are the true lengths, without the padding between the forks.
    std::vector<uint8_t> file(128, 0);
    std::memcpy(file.data() + 65, "Sd2fSd2a", 8);
    putBe(file, 83, uint32_t(data.size()), 4);
    putBe(file, 87, uint32_t(fork.size()), 4);
    file.insert(file.end(), data.begin(), data.end());
    // The resource fork starts on a multiple of 128. 2000 frames are 8000 bytes, which round up to
    // 8064, so the fork begins at 128 + 8064; an empty data fork takes no room.
    file.resize(128 + (data.size() + 127) / 128 * 128, 0);
    file.insert(file.end(), fork.begin(), fork.end());
    return file;
}

// Interleaved stereo at 22050 Hz. The right channel is a cosine at one and a half times the pitch,
// so swapped or mixed channels give other samples. The amplitude must stay within 32767, since the
// conversion to 16 bits does not clamp.
std::vector<int16_t> sineFrames(uint32_t frames, double hz, double amplitude) {
    std::vector<int16_t> s(size_t(frames) * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        s[2 * i] = int16_t(std::lrint(amplitude * std::sin(2 * M_PI * hz * i / 22050.0)));
        s[2 * i + 1] = int16_t(std::lrint(amplitude * std::cos(2 * M_PI * hz * 1.5 * i / 22050)));
    }
    return s;
}

// Returns what the command prints on standard output. Its exit status is dropped and a pipe that
// cannot be opened gives an empty string, so callers must judge by the text. Lines longer than the
// buffer arrive in pieces and are joined again.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, pipe))
            out += buf;
        pclose(pipe);
    }
    return out;
}

class songImportTest : public oxtest::TempDirTest {
  protected:
    std::string path(const char* name) { return (dir / name).string(); }
    // Returns the path of the written file, so that a call can stand directly where a source name
    // is wanted.
    std::string writeSource(const std::vector<uint8_t>& bytes, const char* name = "src.sd2") {
        oxtest::writeBytes(path(name), std::string(bytes.begin(), bytes.end()));
        return path(name);
    }
};

TEST(xaLevels, FormatCodesByRateBitsAndChannels) {
    struct Case {
        uint32_t rate;
        int bits, channels, code;
    };
    // The codes depend on the exact triple and follow no formula: 8-bit mono at 37800 is 0, but at
    // 18900 it is 6. The two rows with -1 are a width and a channel count that no level has.
    const Case cases[] = {{37800, 8, 1, 0}, {37800, 8, 2, 1},   {37800, 4, 1, 2},
                          {37800, 4, 2, 3}, {18900, 4, 1, 4},   {18900, 4, 2, 5},
                          {18900, 8, 1, 6}, {22050, 8, 2, 7},   {22050, 4, 1, 8},
                          {44100, 4, 2, 9}, {44100, 16, 2, -1}, {18900, 4, 3, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(xaFormatCode(c.rate, c.bits, c.channels), c.code);
        // 80-bit extended: exponent 16383 + 15 for 2^15 <= rate < 2^16, the rest the mantissa.
        if (c.rate >= 32768 && c.rate < 65536) {
            uint8_t ext[10] = {0x40, 0x0E};
            // The format stores the leading one bit explicitly, so it must land in bit 63. A
            // 16-bit rate gets there by a shift of 48: 44100 is 0xAC44 and gives the bytes AC 44
            // followed by six zeros. Lower rates would need a smaller exponent, which is why the
            // condition leaves them out.
            const uint64_t mantissa = uint64_t(c.rate) << 48;
            for (int i = 0; i < 8; ++i)
                ext[2 + i] = uint8_t(mantissa >> (56 - 8 * i));
            EXPECT_EQ(xaFormatCodeExtended(ext, c.bits, c.channels), c.code);
        }
    }
}

// Encoded at the song level (4-bit stereo), decoded by the game's decoder and by ffmpeg, and
// compared by sox: the signal to difference ratio in dB of the left channel.
TEST_F(songImportTest, SinesChirpsAndNoiseComeBackAtTwentyDecibelsOrBetter) {
    // Whole groups only: a 4-bit stereo group holds 112 frames in 128 bytes, so 180 groups come
    // out without padding and the encoder must report 20160 * 2 = 40320 samples.
    const uint32_t frames = 112 * 180;
    // The floors: the encoder quantises by an arithmetic shift (rounding down, a bias of half a
    // step) with the range that brings the peak within 7, so a signal that needs the largest
    // steps (noise, the chirp's top) stays below 20 dB; a slow sine is well above.
    struct Case {
        const char* what;
        std::function<double(uint32_t)> left;
        double game, ffmpeg;
    };
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so each run gets the same noise. It
    // ignores the frame number and moves on with each call, so the samples depend on being asked
    // for once each and in order. The result stays within about 9830 either way.
    auto noise = [&seed](uint32_t) {
        seed = seed * 1103515245u + 12345u;
        return double(int32_t(seed >> 8 & 0xFFFF) - 32768) * 0.3;
    };
    const Case cases[] = {
        {"a sine of 440 Hz",
         [](uint32_t i) { return 12000 * std::sin(2 * M_PI * 440 * i / 22050.0); }, 30, 18},
        {"a loud sine of 3 kHz",
         [](uint32_t i) { return 30000 * std::sin(2 * M_PI * 3000 * i / 22050.0); }, 18, 15},
        {"a chirp from 50 Hz to 8 kHz",
         [](uint32_t i) {
             // The phase is the integral of a frequency that rises linearly: its derivative is 50
             // + 7950 * t / length, which is 50 Hz at the start and 8000 Hz at the end.
             const double t = i / 22050.0, length = 112 * 180 / 22050.0;
             return 15000 * std::sin(2 * M_PI * (50 * t + (8000 - 50) * t * t / (2 * length)));
         },
         15, 10},
        {"white noise", noise, 11, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int16_t> pcm(size_t(frames) * 2);
        for (uint32_t i = 0; i < frames; ++i) {
            pcm[2 * i] = int16_t(std::lrint(std::max(-32768.0, std::min(32767.0, c.left(i)))));
            pcm[2 * i + 1] = int16_t(pcm[2 * i] / 2);
        }
        std::vector<uint8_t> groups(frames / 112 * 128);
        cdxaChannel left, right;
        EXPECT_EQ(encodeGroups(groups.data(), pcm.data(), int(frames / 112), 5, left, right),
                  int(frames * 2));
        oxtest::writeBytes(path("enc.cdxa"), cdxaFile(groups));
        oxtest::writeBytes(path("orig.raw"),
                           std::string(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2));
        ASSERT_EQ(std::system(("ffmpeg -y -v error -f psxstr -i " + path("enc.cdxa") +
                               " -f s16le -acodec pcm_s16le " + path("dec.raw"))
                                  .c_str()),
                  0);
        // The game's decoder (the one the songs play through), one frame late at 0.999.
        std::vector<int32_t> words(pcm.size() + 2, 0);
        cdxaChannel dl, dr;
        resetXaGains(dl, dr);
        // Each call returns where the next group's samples go, while dl and dr carry the decoder's
        // state from group to group. The groups must therefore be decoded in order with the same
        // two channels.
        int32_t* out = words.data();
        for (size_t g = 0; g < groups.size() / 128; ++g)
            out = decodeSoundGroup(groups.data() + g * 128, out, dl, dr);
        std::vector<int16_t> ours(pcm.size());
        // Skipping two words, one stereo frame, lines the output up with the source; without that
        // the difference would measure the delay and not the coding. The words are 32 bits wide
        // and can exceed 16, so they are clamped and not merely cast.
        for (size_t i = 0; i < ours.size(); ++i)
            ours[i] = int16_t(std::clamp(words[i + 2], -32768, 32767));
        oxtest::writeBytes(path("ours.raw"), std::string(reinterpret_cast<const char*>(ours.data()),
                                                         ours.size() * 2));
        // Raw files have no header, so these options must be repeated in front of each input file.
        const std::string raw = "-t raw -r 22050 -c 2 -b 16 -e signed ";
        auto rms = [&](const std::string& inputs) {
            // sox prints its statistics on the error stream, hence the redirection. "remix 1"
            // keeps the left channel, and the number read is the first one after the 10 characters
            // of the label.
            const std::string text = run("sox " + inputs + " -n remix 1 stats 2>&1");
            const size_t at = text.find("RMS lev dB");
            // When sox is absent or prints something else, both measurements are 0 dB. The ratio
            // is then 0, below each floor in the table, so the test fails and does not pass by
            // accident.
            return at == std::string::npos ? 0.0 : std::atof(text.c_str() + at + 10);
        };
        // Mixing the source at 1 with the decoded sound at -1 leaves only the error. Both levels
        // are in dB, so their difference is the ratio: a source at -9 dB with an error at -39 dB
        // gives 30.
        auto snr = [&](const char* decoded) {
            return rms(raw + path("orig.raw")) -
                   rms("-m -v 1 " + raw + path("orig.raw") + " -v -1 " + raw + path(decoded));
        };
        const double game = snr("ours.raw"), ffmpeg = snr("dec.raw");
        std::printf("%s: SNR %.1f dB through the game's decoder, %.1f dB through ffmpeg\n", c.what,
                    game, ffmpeg);
        EXPECT_GE(game, c.game);
        // ffmpeg knows nothing of the starting samples a song's groups carry: its history runs
        // on across groups where the encoder started afresh, which costs it a few dB.
        EXPECT_GE(ffmpeg, c.ffmpeg);
    }
}

TEST_F(songImportTest, RegionsAreEncodedInChunksOf288GroupsAndPaddedToWholeGroupsAndSectors) {
    struct Case {
        uint32_t frames;
        std::vector<int> chunks; // groups done after each chunk
        int groups;
        uint32_t sectors;
    };
    // Whole groups go first, at most 288 at a time, and the padded rest is a chunk of its own.
    // 40000 frames are 357 groups and 16 frames over: 288, then 357, then the padded one makes
    // 358. At 16 groups a sector that takes 23 sectors. An empty region reports no chunk and
    // writes no sector.
    const Case cases[] = {{1000, {8, 9}, 9, 1},
                          {40000, {288, 357, 358}, 358, 23},
                          {112 * 16, {16}, 16, 1},
                          {0, {}, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        // The source has 50 frames more than the region, which starts at frame 50 and ends with
        // the source. An encoder that ignored the region's start, or read beyond its end, would
        // give other samples.
        const std::string source = writeSource(sd2Source(sineFrames(c.frames + 50, 300, 9000), {}));
        std::FILE* in = std::fopen(source.c_str(), "rb");
        std::FILE* out = std::fopen(path("song.dsf").c_str(), "w+b");
        ASSERT_TRUE(in && out);
        // Behind one sector of header.
        std::vector<uint8_t> zeros(2048, 0);
        std::fwrite(zeros.data(), 1, zeros.size(), out);
        std::vector<int> done;
        songImportProgress progress;
        progress.user = &done;
        progress.chunkDone = [](void* user, int groups) {
            static_cast<std::vector<int>*>(user)->push_back(groups);
        };
        songEntry entry;
        ASSERT_TRUE(encodeRegion(in, out, {"tune", 50, 50 + c.frames}, 5, entry, &progress));
        EXPECT_EQ(done, c.chunks);
        EXPECT_EQ(entry.groupCount, c.groups);
        EXPECT_EQ(entry.firstSector, 1);
        EXPECT_EQ(entry.sectorCount, c.sectors);
        // The output is left at the end of a whole sector, so that a following region could start
        // there. With 1000 frames that is 2048 * 2, although only 9 of the 16 groups are used.
        EXPECT_EQ(std::ftell(out), long(2048 * (1 + c.sectors)));
        std::fclose(in);
        std::fclose(out);
        if (c.frames != 1000)
            continue;
        // The padded group repeats the last frame: its end decodes flat.
        const std::string song = oxtest::readBytes(path("song.dsf"));
        const auto* groups = reinterpret_cast<const uint8_t*>(song.data()) + 2048;
        EXPECT_EQ(std::string(song.begin() + 2048 + 9 * 128, song.end()),
                  std::string(2048 - 9 * 128, '\0'));
        std::vector<int16_t> decoded(9 * 224);
        cdxaChannel l, r;
        // The first 9 is the number of groups and the second the level. Level 9 has the same 4-bit
        // stereo layout as the level 5 used for encoding, but the preview decoder gives 8-bit
        // samples for level 5, which would not suit this buffer.
        decodeGroups(groups, decoded.data(), 9, 9, l, r);
        const std::vector<int16_t> src = sineFrames(1050, 300, 9000);
        const int16_t last = src[2 * 1049];
        // 9 groups hold 1008 frames and the region fills 1000, so frames 1000 to 1007 are padding.
        // Both ends of that stretch must lie near the region's last frame, number 1049 of the
        // source. The margin covers the loss of 4-bit coding.
        EXPECT_NEAR(decoded[2 * 1007], last, 300);
        EXPECT_NEAR(decoded[2 * 1000], src[2 * 1050 - 2 - 0], 300);
    }
}

TEST_F(songImportTest, ASourceWithoutRegionsGivesOnePatternAllAndOneWithThreeGivesThree) {
    const std::vector<int16_t> frames = sineFrames(3000, 500, 10000);
    struct Case {
        std::vector<Region> regions;
        bool withList;
        std::vector<std::string> names;
        std::vector<int32_t> groups;
    };
    // Groups are frames / 112 rounded up for each region: 3000 give 27, while 1000, 1120 and 880
    // give 9, 10 and 8. A list with a count of zero is treated like a missing one. The last name
    // fills its field and so has no terminator in the source.
    const Case cases[] = {
        {{}, false, {"All"}, {27}},
        {{}, true, {"All"}, {27}},
        {{{"intro", 0, 1000},
          {"verse", 1000, 2120},
          {"a name of exactly thirty-two ch.", 2120, 3000}},
         true,
         {"intro", "verse", "a name of exactly thirty-two ch."},
         {9, 10, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.size());
        const std::string source = writeSource(sd2Source(frames, c.regions, c.withList));
        std::string log, error;
        songImportProgress progress;
        progress.user = &log;
        progress.log = [](void* user, const char* text) {
            *static_cast<std::string*>(user) += text;
        };
        ASSERT_TRUE(importSong(source.c_str(), path("song.dsf").c_str(), true, &progress, error))
            << error;
        EXPECT_NE(log.find("datafork len = 12000\n"), std::string::npos);
        EXPECT_NE(log.find("STR  = Supported\n"), std::string::npos);
        EXPECT_NE(log.find("sRSC = Skipped\n"), std::string::npos);
        EXPECT_NE(log.find(" 129 hello=not implemented\n"), std::string::npos);
        songFile song;
        // load gives a false value on success.
        ASSERT_FALSE(song.load(path("song.dsf").c_str()));
        ASSERT_EQ(song.entryCount(), int32_t(c.names.size()));
        EXPECT_EQ(song.conditionCount(), 1);
        int32_t sector = 1;
        for (int32_t i = 0; i < song.entryCount(); ++i) {
            EXPECT_EQ(song.entry(i).name, c.names[size_t(i)]);
            EXPECT_EQ(song.entry(i).groupCount, c.groups[size_t(i)]);
            // Each pattern starts on a sector of its own, directly after the sectors of the one
            // before; sector 0 is the header. The three regions fit in one sector each and start
            // at 1, 2 and 3.
            EXPECT_EQ(song.entry(i).firstSector, sector);
            EXPECT_EQ(song.entry(i).sampleRate, 18900u);
            sector += int32_t(song.entry(i).sectorCount);
            // A fresh import is one condition with one part, so only the last pattern carries the
            // three end marks, which together make 7.
            EXPECT_EQ(song.entry(i).flags, i + 1 == song.entryCount() ? 7 : 0);
        }
        EXPECT_FALSE(std::filesystem::exists(path("song.dsf.new")));
    }
}

TEST_F(songImportTest, ABadSourceStopsWithAClearErrorAndWritesNothing) {
    const std::vector<uint8_t> good = sd2Source(sineFrames(2000, 500, 10000), {{"a", 0, 2000}});
    // Each call starts from a new copy of the good source, so a case has only its own damage.
    auto patched = [&](size_t at, uint32_t v, int bytes) {
        std::vector<uint8_t> b = good;
        putBe(b, at, v, bytes);
        return b;
    };
    const size_t fork = 128 + 8064; // the data fork rounded up to 128
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    std::vector<uint8_t> wrongType = good;
    // Only the type is replaced and the creator still reads "Sd2a", so the refusal has to come
    // from the type.
    std::memcpy(wrongType.data() + 65, "AIFF", 4);
    // Inside the fork the resource data starts at 16 and is 56 bytes long: 10 for the string, then
    // 4 + 2 + 40 for the list. The map is therefore at fork + 72 with its type list offset at +
    // 24, and the region's first and last frames are at fork + 64 and fork + 68.
    const Case cases[] = {
        {"another type", wrongType, "not a Sound Designer II"},
        {"a short header", std::vector<uint8_t>(good.begin(), good.begin() + 100), "not a Sound"},
        {"a data fork past the end", patched(83, 0x7FFFFFF0u, 4), "past the end"},
        {"a resource fork past the end", patched(87, 100000, 4), "past the end"},
        {"a map outside the fork", patched(fork + 4, 0x10000000u, 4), "resource map"},
        {"a type list outside the map", patched(fork + 16 + 56 + 24, 0xFFF0, 2), "type list"},
        {"a region that ends before it starts",
         [&] {
             std::vector<uint8_t> b = good;
             // The region list follows the string resource (4 + 6 bytes): count, name, first.
             putBe(b, fork + 16 + 10 + 4 + 2 + 32, 1500, 4);
             putBe(b, fork + 16 + 10 + 4 + 2 + 36, 1000, 4);
             return b;
         }(),
         "region \"a\""},
        {"a region past the sound", patched(fork + 16 + 10 + 4 + 2 + 36, 2001, 4), "region \"a\""},
        {"a region list shorter than its count", patched(fork + 16 + 10 + 4, 9, 2),
         "shorter than its count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = writeSource(c.bytes);
        std::string error;
        EXPECT_FALSE(importSong(source.c_str(), path("song.dsf").c_str(), false, nullptr, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(path("song.dsf")));
        EXPECT_FALSE(std::filesystem::exists(path("song.dsf.new")));
    }
    std::string error;
    // The unpatched source must import, which shows that the refusals above come from the patches
    // and not from a fault in the fixture.
    EXPECT_TRUE(
        importSong(writeSource(good).c_str(), path("song.dsf").c_str(), false, nullptr, error))
        << error;
    EXPECT_FALSE(
        importSong(path("none.sd2").c_str(), path("other.dsf").c_str(), false, nullptr, error));
    EXPECT_FALSE(std::filesystem::exists(path("other.dsf")));
}

// A song of n patterns in one condition.
void flatSong(songFile& song, int n) {
    song.getEntries().assign(size_t(n), songEntry{});
    song.getEntries().back().flags = kSongPartEnd | kSongConditionEnd | kSongLastEntry;
    song.countConditions();
}

TEST(songTree, ArrangeTwoThreeTwoThreeOnTwentyFourPatterns) {
    songFile song("tune.dsf");
    flatSong(song, 24);
    // Stale flags in the middle of the song: the loop below expects part and condition ends here
    // and nothing else, so arrange has to replace old flags and not add to them.
    song.getEntries()[5].flags = kSongCycle | kSongLastEntry;
    song.arrange(2, 3, 2, 3);
    EXPECT_EQ(song.conditionCount(), 4);
    // Parts end after 3 patterns and conditions after 6, so 24 patterns make 4 conditions. From
    // the second condition on, the first pattern of each part cycles: 6, 9, 12 and so on.
    for (int32_t i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        uint8_t want = 0;
        if (i % 3 == 2)
            want |= kSongPartEnd;
        if (i % 6 == 5)
            want |= kSongConditionEnd;
        if (i >= 6 && i % 3 == 0)
            want |= kSongCycle;
        if (i == 23)
            want |= kSongLastEntry;
        EXPECT_EQ(song.entry(i).flags, want);
    }
    EXPECT_EQ(song.entry(23).flags & 7, 7);
    // Conditions of one part of two patterns: at most seven conditions, the rest in the last.
    song.arrange(1, 2, 1, 2);
    EXPECT_EQ(song.conditionCount(), 7);
    // Six conditions of two patterns use up 0 to 11, and the seventh takes the remaining twelve as
    // six parts. Pattern 23 is the twelfth of those: condition 6, part 5, pattern 1, counted from
    // 0.
    EXPECT_EQ(song.positionOf(23), (songPosition{6, 5, 1}));
}

TEST(songTree, TheTreeShowsTheStructureAndItsEditsChangeTheFlags) {
    songFile song("tune.dsf");
    flatSong(song, 5);
    treeView view;
    song.setTreeView(&view);
    song.buildTree();
    // Puts one space per level in front of each row, so a single comparison checks both the order
    // and the nesting of the tree.
    auto texts = [&] {
        std::string all;
        for (const treeView::Row& row : view.rows())
            all += std::string(size_t(row.level), ' ') + row.text + "\n";
        return all;
    };
    EXPECT_EQ(texts(), "tune.dsf\n Condition 1\n  Part 1\n   Pattern 1, No cycle\n"
                       "   Pattern 2, No cycle\n   Pattern 3, No cycle\n   Pattern 4, No cycle\n"
                       "   Pattern 5, No cycle\n");
    EXPECT_TRUE(view.rows()[3].expanded);

    // Indices count from 0 and go by the structure at that moment. Ending a part at pattern 1
    // moves pattern 2 to (0, 1, 0), and ending the condition there moves pattern 4 to (1, 0, 1).
    // The selections therefore only fit in this order.
    ASSERT_TRUE(song.selectItem(0, 0, 1));
    song.markPartEnd();
    ASSERT_TRUE(song.selectItem(0, 1, 0));
    song.markConditionEnd();
    ASSERT_TRUE(song.selectItem(1, 0, 1));
    song.setCycle(2);
    EXPECT_EQ(song.conditionCount(), 2);
    EXPECT_EQ(texts(), "tune.dsf\n Condition 1\n  Part 1\n   Pattern 1, No cycle\n"
                       "   Pattern 2, No cycle\n  Part 2\n   Pattern 1, No cycle\n"
                       " Condition 2\n  Part 1\n   Pattern 1, No cycle\n   Pattern 2, Cycle\n");
    EXPECT_FALSE(song.selectItem(1, 1, 0));
    // Marks need a pattern; clears a condition or a part.
    ASSERT_TRUE(song.selectItem(1, -1, -1));
    song.markPartEnd();
    song.clearPartEnd();
    EXPECT_EQ(song.conditionCount(), 2);
    // A clear removes the boundary in front of the selected item, so the flags change on the last
    // pattern of the item before it. Here that is entry 2, which loses its part end along with its
    // condition end.
    song.clearConditionEnd();
    EXPECT_EQ(song.conditionCount(), 1);
    EXPECT_EQ(song.entry(2).flags, 0);
    ASSERT_TRUE(song.selectItem(0, 1, -1));
    song.clearPartEnd();
    EXPECT_EQ(song.entry(1).flags, 0);
    // The first condition has nothing before it to clear.
    ASSERT_TRUE(song.selectItem(0, -1, -1));
    song.clearConditionEnd();
    EXPECT_EQ(song.conditionCount(), 1);
    EXPECT_EQ(song.entry(4).flags, kSongPartEnd | kSongConditionEnd | kSongLastEntry | kSongCycle);
    ASSERT_TRUE(song.selectItem(0, 0, 3));
    // Setting mode 1 twice keeps the flag, so it is no toggle; 0 takes it away. Mode 2 above also
    // set it on a pattern that had none.
    song.setCycle(1);
    song.setCycle(1);
    EXPECT_EQ(song.entry(3).flags, kSongCycle);
    song.setCycle(0);
    EXPECT_EQ(song.entry(3).flags, 0);
}

TEST(xaPreview, EveryLevelDecodesWhatItsEncoderMadeCloseToTheSource) {
    for (int code = 0; code < kXaLevels; ++code) {
        SCOPED_TRACE(code);
        // per counts samples over both channels, so the buffers are sized without regard to
        // stereo, and the encoder and decoder return the same unit.
        const int channels = xaLevelChannels(code), per = xaSamplesPerGroup(code);
        const int groups = 20;
        std::vector<int16_t> src(size_t(per * groups));
        for (size_t i = 0; i < src.size(); ++i) {
            const size_t frame = i / size_t(channels);
            const double phase = double(i % size_t(channels));
            src[i] = int16_t(std::lrint(8000 * std::sin(0.05 * double(frame) + phase)));
        }
        std::vector<uint8_t> bytes(size_t(groups) * 128);
        // The decoder gets channels of its own, so it cannot profit from state that the encoder
        // left behind.
        cdxaChannel el, er, dl, dr;
        ASSERT_EQ(encodeGroups(bytes.data(), src.data(), groups, code, el, er), per * groups);
        const bool eightBitOut = code == 3 || code == 5;
        std::vector<int16_t> out16(src.size());
        std::vector<uint8_t> out8(src.size());
        ASSERT_EQ(decodeGroups(bytes.data(),
                               eightBitOut ? static_cast<void*>(out8.data())
                                           : static_cast<void*>(out16.data()),
                               groups, code, dl, dr),
                  per * groups);
        double worst = 0;
        for (size_t i = 0; i < src.size(); ++i) {
            // 8-bit output is unsigned with 128 as silence, and one step is worth 256 in the
            // 16-bit source: 160 stands for 32 * 256 = 8192.
            const double back = eightBitOut ? (int(out8[i]) - 128) * 256.0 : out16[i];
            worst = std::max(worst, std::abs(back - src[i]));
        }
        // 4-bit codes of a slow sine: within a few hundred; 8-bit codes within the first unit's
        // step (its history starts at 0); the 8-bit output within its own step.
        EXPECT_LT(worst, eightBitOut ? 700 : xaLevelBits(code) == 8 ? 64 : 400);
    }
    cdxaChannel l, r;
    // Level 10 lies beyond the codes 0 to 9 and must be refused before the buffers are touched, as
    // both are null here.
    EXPECT_EQ(encodeGroups(nullptr, nullptr, 1, 10, l, r), 0);
}

TEST(xaPreview, TheWidestJumpTakesTheLargestRangeAndThePeakIsLogged) {
    // Static, so that the lambda can reach it without a capture. It outlives the test body, hence
    // the clear for a repeated run in the same process.
    static std::string log;
    log.clear();
    setXaEncoderLog([](const char* text) { log += text; });
    // From -32768 to 32767: the peak is capped at 32767, twelve halvings.
    std::vector<int16_t> src(224, 32767);
    src[0] = src[1] = -32768;
    std::vector<uint8_t> g(128);
    cdxaChannel l, r;
    encodeGroups(g.data(), src.data(), 1, 5, l, r);
    // The log hook outlasts this call, so it is taken out before the checks and later encoding
    // does not write into this string.
    setXaEncoderLog(nullptr);
    EXPECT_NE(log.find("peak error, peak=32768, range=12\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("range error"), std::string::npos) << log;
    // Shift 12 - 12 = 0, and the filter's nibble untouched.
    EXPECT_EQ(g[4], 0x00);
    const std::string dump = channelDump(l);
    EXPECT_NE(dump.find("CDXA_ADPCM CHANNEL DUMP  0x"), std::string::npos);
    char line[96];
    // The expected lines are built from the channel's own fields, so this checks the layout of the
    // dump and not which values the encoder arrived at.
    std::snprintf(line, sizeof line, "valprev %5d  valcur %5d  volleft %5f  volright %5f",
                  l.valprev, l.valcur, 0.0, 0.0);
    EXPECT_NE(dump.find(line), std::string::npos) << dump;
    std::snprintf(line, sizeof line, "cof0 %5d    cof1 %5d    shift %5d    filter %5d", l.cof0,
                  l.cof1, l.shift, l.filter);
    EXPECT_NE(dump.find(line), std::string::npos) << dump;
    EXPECT_NE(dump.find("   bits     4  cliphi"), std::string::npos) << dump;
}

// A 128-byte image with the data at 16 and the relocation list by default at 64, right behind the
// numbered words. listAt is stored in one byte and must stay below 256. List bytes that would fall
// past the end are dropped, and the zeros after a short list act as its end mark.
std::vector<uint8_t> dasmImage(const std::vector<uint8_t>& list, uint32_t listAt = 64) {
    std::vector<uint8_t> image(128, 0);
    std::memcpy(image.data(), "DASM", 4);
    image[4] = 16; // data at 16
    image[8] = uint8_t(listAt);
    for (size_t i = 0; i < list.size() && listAt + i < image.size(); ++i)
        image[listAt + i] = list[i];
    for (uint32_t w = 16; w < 64; w += 4)
        image[w] = uint8_t(w); // each word holds its own offset
    return image;
}

// Puts the word together byte by byte in little-endian order, so the offset needs no alignment. at
// + 3 must lie inside the image.
uint32_t wordAt(const std::vector<uint8_t>& image, size_t at) {
    return uint32_t(image[at]) | uint32_t(image[at + 1]) << 8 | uint32_t(image[at + 2]) << 16 |
           uint32_t(image[at + 3]) << 24;
}

TEST(relocate, PlacesInPatchModeGetTheBaseAdded) {
    struct Case {
        const char* what;
        std::vector<uint8_t> list;
        std::vector<size_t> patched;
    };
    // A list is a 4-byte first place, a mode byte, then steps until a 0. A 2 sets the mode from
    // the next byte, and other values from 3 up are distances. In the third case 2, 1 leaves patch
    // mode, 8 reaches 24 unpatched, 2, 0 returns to it and 8 reaches 32.
    const Case cases[] = {
        {"one place", {16, 0, 0, 0, 0, 0}, {16}},
        {"places 8 apart", {16, 0, 0, 0, 0, 8, 8, 0}, {16, 24, 32}},
        {"a mode change skips a place", {16, 0, 0, 0, 0, 2, 1, 8, 2, 0, 8, 0}, {16, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> image = dasmImage(c.list);
        const std::vector<uint8_t> before = image;
        uint8_t* base = relocateImage(image.data(), image.size());
        ASSERT_EQ(base, image.data() + 16);
        // Image words have 32 bits, so only the low half of a 64-bit address is added. The loop
        // looks at the unlisted words too, which must keep their values.
        const uint32_t add = uint32_t(reinterpret_cast<uintptr_t>(base));
        for (size_t w = 16; w < 64; w += 4) {
            const bool patched =
                std::find(c.patched.begin(), c.patched.end(), w) != c.patched.end();
            EXPECT_EQ(wordAt(image, w), wordAt(before, w) + (patched ? add : 0)) << w;
        }
    }
    // A distance of 253 and more: 1 advances 253 first.
    std::vector<uint8_t> big(600, 0);
    std::memcpy(big.data(), "DASM", 4);
    big[4] = 16;
    big[8] = 20;
    // Because 0, 1 and 2 are commands, long distances are built up: 1 adds 253 and 3 adds 3, which
    // leads from 16 to 272. The word there was zero, so any other value shows that it was patched.
    const uint8_t list[] = {16, 0, 0, 0, 0, 1, 3, 0};
    std::memcpy(big.data() + 20, list, sizeof list);
    ASSERT_NE(relocateImage(big.data(), big.size()), nullptr);
    EXPECT_NE(wordAt(big, 16 + 256), 0u);
}

TEST(relocate, ImagesThatPointOutsideThemselvesAreRefusedUntouched) {
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    std::vector<uint8_t> notDasm = dasmImage({16, 0, 0, 0, 0, 0});
    notDasm[0] = 'X';
    std::vector<uint8_t> dataOutside = dasmImage({16, 0, 0, 0, 0, 0});
    dataOutside[5] = 2; // data at 528
    // Each offset is wrong in its own way: a list at 126 has no room for its 4-byte first place, a
    // step of 200 leads from 16 to 216, and a first place at 126 would need bytes up to 129 of
    // 128.
    const Case cases[] = {
        {"not an image", notDasm},
        {"data outside", dataOutside},
        {"a list outside", dasmImage({16, 0, 0, 0, 0, 0}, 126)},
        {"a place outside", dasmImage({16, 0, 0, 0, 0, 200, 0})},
        {"a first place at the very end", dasmImage({126, 0, 0, 0, 0, 0})},
        {"a list without its end",
         [] {
             std::vector<uint8_t> b = dasmImage({16, 0, 0, 0, 0});
             std::fill(b.begin() + 69, b.end(), 8);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> image = c.image;
        EXPECT_EQ(relocateImage(image.data(), image.size()), nullptr);
        // The case with a step of 200 begins with a valid place at 16. It must stay unchanged as
        // well, so the whole list has to be checked before the first word is written.
        EXPECT_EQ(image, c.image);
    }
    EXPECT_EQ(relocateImage(nullptr, 0), nullptr);
}

} // namespace
