// Grammar parser throughput: a generated rule file of about 1 MB in the grammar file's formats,
// parsed with rules that copy what they receive, as real rules do.
#include "eaParse.h"
#include "grammarrules.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Adds whole blocks of five rules until the size is reached, so the text ends slightly above the
// requested bytes.
std::string generateRules(size_t bytes) {
    std::string text = "// generated grammar\n";
    char line[256];
    for (int i = 0; text.size() < bytes; ++i) {
        // Counts in base 26 with the lowest letter first: i = 27 gives BBAX. Ids repeat only after
        // 17576 blocks, far more than 1 MB needs.
        const char id[5] = {char('A' + i % 26), char('A' + i / 26 % 26), char('A' + i / 676 % 26),
                            'X', 0};
        std::snprintf(line, sizeof line,
                      "event(%s,\"Event number %d\",%d)\n"
                      "action(%s, \"Action %d\", \"move $UNIT$ to $ZONE$ after $SECS$ s\", %d)\n"
                      "/* type block */ type(%s,\"Seconds\",\"10\",0)\n"
                      "range(%s,0,600,10,0,3600,\"\",\" s\",0) // a comment\n"
                      "string(%s,\"value %d\",1)\n",
                      id, i, i % 7, id, i, i % 3, id, id, id, i);
        text += line;
    }
    return text;
}

void BM_ParseGeneratedRuleFile(benchmark::State& state) {
    const std::string text = generateRules(1 << 20);
    // The process id keeps benchmarks running at the same time from sharing a file.
    const std::string file = "/tmp/plotwright_parse_bench_" + std::to_string(getpid()) + ".txt";
    FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    // The counter is static, so it starts at zero for each run and can be divided by that run's
    // iterations below.
    CopyingRule::entries = 0;
    for (auto _ : state) {
        // A new parser is built and given its rules in every iteration, so the measured time
        // includes that setup and the file reading.
        eaCParse parser(true);
        addGrammarRules(parser);
        if (parser.parse(file.c_str()))
            state.SkipWithError("the generated file did not parse");
    }
    std::remove(file.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["file_bytes"] = double(text.size());
    state.counters["entries_per_parse"] = double(CopyingRule::entries) / double(state.iterations());
}
BENCHMARK(BM_ParseGeneratedRuleFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
