// Benchmarks of the engine's file layer: tokenising a generated scene script of several MB
// in its text and binary forms, and the file CRC-32 beside zlib's crc32 on the same file.
#include "oxcolour.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxscript.h"
#include "oxvector.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Generates one scene in text and binary form, with the symbol header needed to read it, and
// measures how fast the engine tokenises and checksums it. Benchmarks reach the files through
// fixture(), whose first call writes them into a temporary directory before any timed loop starts.
// tokenise() drains a script of either form token by token, while the CRC benchmarks use the text
// file alone. Throughput is worked out from the sizes recorded at construction, so the files must
// stay unchanged during the run.
struct Fixture {
    std::string dir;
    std::string header, text, binary;
    int64_t textBytes = 0, binaryBytes = 0;

    Fixture() {
        char tmpl[] = "/tmp/oxbench.XXXXXX";
        // mkdtemp fills in the X's in place, so the template is a writable array and is copied to
        // dir only afterwards.
        if (!mkdtemp(tmpl))
            std::abort();
        dir = tmpl;
        header = dir + "/oxc_symbols.h";
        text = dir + "/scene.oxs";
        binary = dir + "/scene.oxb";
        {
            // The enclosing block closes the stream, and so flushes it, before write() loads the
            // symbols from this path.
            std::ofstream h(header);
            h << "// generated\n#define Version 22\n";
            for (int id = 0; id < oxNUM_KEYWORDS; ++id) {
                std::string upper = oxKeywordName(id);
                // Holds only for the letters a to z: 'n' becomes 'N', but an underscore would turn
                // into '?'.
                for (char& c : upper)
                    c = char(c - 'a' + 'A');
                h << "#define oxID_" << upper << ' ' << id << '\n';
            }
        }
        write(text, false);
        write(binary, true);
        textBytes = int64_t(fs::file_size(text));
        binaryBytes = int64_t(fs::file_size(binary));
    }
    ~Fixture() {
        // The error_code overload reports a failed removal instead of throwing, as an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    bool loadKeywords() const {
        return oxCScript::loadSymbols(header.c_str(), oxKEYWORD_PREFIX, oxKEYWORD_VERSION);
    }

    // A scene of objects with transforms, materials and meshes: mostly numbers, as real scenes.
    void write(const std::string& file, bool bin) const {
        // Symbols are written by id and the text form spells out their names, so the table must be
        // loaded first.
        if (!loadKeywords())
            std::abort();
        oxCScript s;
        if (!s.openWrite(file.c_str(), bin))
            std::abort();
        s.writeSymbol(oxID_SCENE);
        s.writeBegin();
        for (int o = 0; o < 5000; ++o) {
            char name[32];
            std::snprintf(name, sizeof name, "object%d", o);
            s.writeSymbol(oxID_OBJECT);
            s.writeBegin();
            s.writeSymbolWithString(oxID_NAME, name);
            s.writeSymbolWithVector3d(oxID_TRANSLATION, oxCVector3d(o * 1.5f, -2.25f, o * 0.125f),
                                      3);
            s.writeSymbolWithVector3d(oxID_ROTATION, oxCVector3d(0.0f, float(o % 360), 0.0f), 2);
            s.writeSymbolWithColour(oxID_COLOUR, oxCColour(o % 256, 128, 255 - o % 256, 255));
            s.writeSymbolWithSymbol(oxID_SHADING, oxID_GOURAUD);
            s.writeSymbol(oxID_MESH);
            s.writeBegin();
            for (int v = 0; v < 24; ++v) {
                s.writeSymbol(oxID_VERTEX);
                s.writeBeginList();
                s.writeFloat(v * 0.5f - 3.0f, 4);
                s.writeFloat(float(o % 17) * 0.25f, 4);
                s.writeFloat(v * -0.75f, 4);
                s.writeInt(v);
                // Spans -20000 to 19999 and is the same for all vertices of an object: object 1000
                // gives 37000 - 20000 = 17000.
                s.writeInt(o * 37 % 40000 - 20000);
                s.writeEnd();
            }
            s.writeEnd();
            s.writeEnd();
        }
        s.writeEnd();
    }
};

const Fixture& fixture() {
    static Fixture f;
    return f;
}

void tokenise(benchmark::State& state, const std::string& file, int64_t bytes) {
    int64_t tokens = 0;
    for (auto _ : state) {
        // Loaded again in each iteration because destroying s at the end of the last one unloaded
        // the symbol table; this load and the open below count in the measured time.
        if (!fixture().loadKeywords())
            state.SkipWithError("symbol header");
        oxCScript s;
        if (!s.openRead(file.c_str(), true)) {
            state.SkipWithError("open");
            break;
        }
        float sum = 0.0f;
        // The type is read first, then the value of that same token; the end token stops the loop
        // uncounted.
        for (oxTokenType t; (t = s.readTokenType()) != oxTOKEN_END; ++tokens)
            if (t == oxTOKEN_NUMBER)
                sum += s.readFloat();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB"] = double(bytes) / 1e6;
    // The count runs over all iterations, and kIsRate divides it by the measured time.
    state.counters["tokens/s"] = benchmark::Counter(double(tokens), benchmark::Counter::kIsRate);
}

void BM_TokeniseText(benchmark::State& state) {
    tokenise(state, fixture().text, fixture().textBytes);
}
void BM_TokeniseBinary(benchmark::State& state) {
    tokenise(state, fixture().binary, fixture().binaryBytes);
}

// The same file: the engine's CRC over its memory image, over the file read in 1 KB blocks,
// and zlib's crc32 over the memory image.
void BM_CrcGetCRCMemoryImage(benchmark::State& state) {
    oxCFile f;
    if (!f.open(fixture().text.c_str(), oxFILE_MEMORY))
        state.SkipWithError("open");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.getCRC());
    state.SetBytesProcessed(state.iterations() * fixture().textBytes);
}

void BM_CrcGetCRCFile(benchmark::State& state) {
    oxCFile f;
    if (!f.open(fixture().text.c_str(), oxFILE_READ))
        state.SkipWithError("open");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.getCRC());
    state.SetBytesProcessed(state.iterations() * fixture().textBytes);
}

void BM_CrcZlib(benchmark::State& state) {
    oxCFile f;
    if (!f.open(fixture().text.c_str(), oxFILE_MEMORY))
        state.SkipWithError("open");
    // The inner call with Z_NULL returns zlib's starting value, and the image is already in
    // memory, so no file reading is timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(crc32(0L, Z_NULL, 0), f.getData(), uInt(f.getSize())));
    state.SetBytesProcessed(state.iterations() * fixture().textBytes);
}

} // namespace

BENCHMARK(BM_TokeniseText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokeniseBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrcGetCRCMemoryImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrcGetCRCFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrcZlib)->Unit(benchmark::kMicrosecond);
