// The command line every staging generator shares: "--out STAGE" names the stage to write into,
// "--help" prints the usage. Exit codes: 0 done, 1 the generator failed, 2 a bad command line.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

// Writes the generator's files into the stage (messages to `log`); false with `error` set when it
// cannot.
using StageFunction = bool (*)(const std::string& stage, FILE* log, std::string& error);

inline int runStageTool(int argc, char** argv, const char* name, void (*usage)(FILE*),
                        StageFunction stageFiles) {
    std::string stage;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            usage(stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
            stage = argv[++i];
        } else {
            std::fprintf(stderr, "%s: unexpected argument \"%s\"\n", name, argv[i]);
            usage(stderr);
            return 2;
        }
    }
    if (stage.empty()) {
        usage(stderr);
        return 2;
    }
    std::string error;
    if (!stageFiles(stage, stdout, error)) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return 1;
    }
    return 0;
}
