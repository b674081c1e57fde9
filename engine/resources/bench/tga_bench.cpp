// Benchmark of the TGA reader: decoding a 1024 x 1024 run-length TGA (24 and 32 bits, both
// row orders) with oxCImageFile beside stb_image on the same bytes, from memory and from a file.
#include "oxfile.h"
#include "oximagefile.h"

#include <benchmark/benchmark.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

// Generates four run-length TGA pictures, one for each pairing of depth and row order, and times
// two decoders on them. The pictures are built on the first call of files(), kept in memory and
// written to a temporary directory, and each is decoded by both readers and compared before any
// timing. A benchmark turns its arguments into a key with keyOf, fetches its bytes or path before
// the timed loop, and reports its rates through setCounters after it.
constexpr int kSize = 1024;

// Run-length packets of one row: runs of 2 or more equal pixels become repeat packets, the
// rest raw packets; at most 128 pixels a packet. runPixels counts the pixels of repeat packets.
void encodeRow(const unsigned char* row, int width, int bpp, Bytes& out, int64_t& runPixels) {
    auto same = [&](int a, int b) {
        return std::memcmp(row + a * bpp, row + b * bpp, size_t(bpp)) == 0;
    };
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 128 && same(x, x + run))
            ++run;
        if (run >= 2) {
            // The top bit marks a repeat packet and the low seven bits hold the count less one, so
            // a run of 5 is written as 0x84 followed by a single pixel.
            out.push_back(static_cast<unsigned char>(0x80 | (run - 1)));
            out.insert(out.end(), row + x * bpp, row + (x + 1) * bpp);
            runPixels += run;
            x += run;
            continue;
        }
        int raw = 1;
        // A raw packet stops before a pixel that equals its successor, leaving that pair to a
        // repeat packet. For A B C C it takes A and B, and the next pass finds the run of two. The
        // width test keeps the comparison inside the row.
        while (x + raw < width && raw < 128 && !(x + raw + 1 < width && same(x + raw, x + raw + 1)))
            ++raw;
        out.push_back(static_cast<unsigned char>(raw - 1));
        out.insert(out.end(), row + x * bpp, row + (x + raw) * bpp);
        x += raw;
    }
}

// A picture of flat areas and steps (long runs), a smooth ramp (raw pixels) and sparse noise,
// so that both packet kinds carry a good share of the pixels.
Bytes makeTga(int depth, bool topDown, int64_t& runPixels) {
    const int bpp = depth / 8;
    // An 18-byte header without id field or colour map. Type 10 is run-length true colour, sizes
    // are low byte first (1024 gives 0, 4), and the last byte holds the top-down bit and the
    // number of alpha bits.
    Bytes file = {0,
                  0,
                  10,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  uint8_t(kSize & 0xFF),
                  uint8_t(kSize >> 8),
                  uint8_t(kSize & 0xFF),
                  uint8_t(kSize >> 8),
                  uint8_t(depth),
                  uint8_t((topDown ? 0x20 : 0) | (depth == 32 ? 8 : 0))};
    // The fixed seed and the single draw per pixel put the noise on the same pixels in all four
    // files and in every run.
    std::mt19937 rng(1234);
    Bytes row(size_t(kSize) * size_t(bpp));
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            unsigned char* p = &row[size_t(x) * size_t(bpp)];
            int r, g, b;
            if (y < kSize / 2) { // stepped bands
                // Bands are 37 pixels wide and 29 rows high, so x = 40 falls in band 1 and gets
                // red 23.
                r = ((x / 37) * 23) & 0xFF;
                g = ((y / 29) * 41) & 0xFF;
                b = ((x / 37 + y / 29) * 17) & 0xFF;
            } else { // smooth ramp
                r = (x * 255) / kSize;
                // Green changes at every pixel, so no two neighbours in this half are equal and it
                // is encoded as raw packets alone.
                g = (x + y) & 0xFF;
                b = (y * 3) & 0xFF;
            }
            if (rng() % 16 == 0) // noise
                r ^= 0x55;
            p[0] = uint8_t(b);
            p[1] = uint8_t(g);
            p[2] = uint8_t(r);
            // Alpha varies by row in the left quarter and is constant along it, which gives the
            // 32-bit files real transparency without breaking up the runs there.
            if (bpp == 4)
                p[3] = uint8_t(x < kSize / 4 ? (y & 0xFF) : 255);
        }
        // Encoding row by row means that no packet in these files crosses a row end.
        encodeRow(row.data(), kSize, bpp, file, runPixels);
    }
    return file;
}

struct Files {
    std::string dir;
    std::map<int, Bytes> bytes; // key: depth * 2 + topDown
    std::map<int, std::string> paths;
    std::map<int, double> runShare; // fraction of the pixels that come from repeat packets

    Files() {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/oxtgabench.XXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        dir = tmpl;
        for (int depth : {24, 32})
            for (int top : {0, 1}) {
                // Gives 48 and 49 for 24 bits, 64 and 65 for 32 bits. keyOf must use the same
                // formula.
                const int key = depth * 2 + top;
                int64_t runPixels = 0;
                bytes[key] = makeTga(depth, top != 0, runPixels);
                runShare[key] = double(runPixels) / (double(kSize) * kSize);
                paths[key] = dir + "/bench" + std::to_string(key) + ".tga";
                // The temporary stream is destroyed at the end of this statement, which flushes
                // and closes the file before anything reads it.
                std::ofstream(paths[key], std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes[key].data()),
                           std::streamsize(bytes[key].size()));
                check(key);
            }
    }
    ~Files() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        fs::remove_all(dir, ec);
    }

    // Both decoders must agree on every pixel, or the comparison means nothing.
    void check(int key) const {
        const Bytes& f = bytes.at(key);
        oxCImageFile image;
        int w = 0, h = 0, n = 0;
        unsigned char* stb = stbi_load_from_memory(f.data(), int(f.size()), &w, &h, &n, 4);
        if (!image.loadMemory(f.data(), int(f.size())) || !stb || w != kSize || h != kSize) {
            std::fprintf(stderr, "tga_bench: a decoder failed on file %d\n", key);
            std::abort();
        }
        const unsigned char* ours = image.getRaw();
        for (size_t i = 0; i < size_t(kSize) * kSize; ++i) {
            const unsigned char* s = stb + i * 4;
            const unsigned char* o = ours + i * 4;
            // stb_image returns red first while the image keeps blue first, so channels 0 and 2
            // are compared crosswise.
            if (s[0] != o[2] || s[1] != o[1] || s[2] != o[0] || s[3] != o[3]) {
                std::fprintf(stderr, "tga_bench: decoders differ at pixel %zu of file %d\n", i,
                             key);
                std::abort();
            }
        }
        stbi_image_free(stb);
    }
};

const Files& files() {
    static Files f;
    return f;
}

void setCounters(benchmark::State& state, int key) {
    const Bytes& f = files().bytes.at(key);
    // Bytes are those of the encoded file, not of the decoded picture; items are pixels.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.size()));
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
    state.counters["file_KiB"] = double(f.size()) / 1024.0;
    state.counters["run_share"] = files().runShare.at(key);
}

int keyOf(const benchmark::State& state) {
    return int(state.range(0)) * 2 + int(state.range(1));
}

void BM_TgaMemory_oxCImageFile(benchmark::State& state) {
    const int key = keyOf(state);
    const Bytes& f = files().bytes.at(key);
    for (auto _ : state) {
        // The image is constructed and destroyed in each iteration, so allocating and freeing its
        // buffer is part of the time, as stbi_image_free is in the other benchmark.
        oxCImageFile image;
        const bool ok = image.loadMemory(f.data(), int(f.size()));
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(image.getRaw());
    }
    setCounters(state, key);
}

void BM_TgaMemory_stb_image(benchmark::State& state) {
    const int key = keyOf(state);
    const Bytes& f = files().bytes.at(key);
    for (auto _ : state) {
        int w, h, n;
        unsigned char* p = stbi_load_from_memory(f.data(), int(f.size()), &w, &h, &n, 4);
        benchmark::DoNotOptimize(p);
        stbi_image_free(p);
    }
    setCounters(state, key);
}

void BM_TgaFile_oxCImageFile(benchmark::State& state) {
    const int key = keyOf(state);
    const std::string& path = files().paths.at(key);
    for (auto _ : state) {
        oxCImageFile image;
        // Passing true turns off the file name rule for alpha-only images. Opening and reading the
        // file is part of what is timed.
        const bool ok = image.load(path.c_str(), true);
        benchmark::DoNotOptimize(ok);
    }
    setCounters(state, key);
}

void BM_TgaFile_stb_image(benchmark::State& state) {
    const int key = keyOf(state);
    const std::string& path = files().paths.at(key);
    for (auto _ : state) {
        int w, h, n;
        unsigned char* p = stbi_load(path.c_str(), &w, &h, &n, 4);
        benchmark::DoNotOptimize(p);
        stbi_image_free(p);
    }
    setCounters(state, key);
}

// Arguments: depth, top-down.
void tgaArgs(benchmark::internal::Benchmark* b) {
    // The order here must match keyOf, which reads depth from range(0) and row order from
    // range(1).
    b->ArgNames({"depth", "topdown"});
    for (int depth : {24, 32})
        for (int top : {0, 1})
            b->Args({depth, top});
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_TgaMemory_oxCImageFile)->Apply(tgaArgs);
BENCHMARK(BM_TgaMemory_stb_image)->Apply(tgaArgs);
BENCHMARK(BM_TgaFile_oxCImageFile)->Apply(tgaArgs);
BENCHMARK(BM_TgaFile_stb_image)->Apply(tgaArgs);
