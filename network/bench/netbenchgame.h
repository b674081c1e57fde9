// Games of peer processes for the networking library's benchmarks: a host and clients
// joined and numbered by the start handshake, each machine a process of the peer program.
#pragma once

#include "npchild.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace netbench {

namespace fs = std::filesystem;
using nptest::words;

struct Game {
    std::vector<std::unique_ptr<nptest::Child>> machines;
    std::string instance;
};

inline std::string resultWord(const std::vector<std::string>& lines, size_t at) {
    for (const std::string& l : lines) {
        const std::vector<std::string> w = words(l);
        if (w.size() > at && w[0] == "result")
            return w[at];
    }
    return "";
}

// A host and clients joined and numbered.
inline Game startGame(int machines, bool latency = true) {
    Game g;
    std::vector<std::string> env = nptest::loopbackEnvironment(nptest::freeAnyUdpPort());
    if (latency)
        env.push_back("JXNET_PEER_LATENCY=1");
    for (int i = 0; i < machines; ++i) {
        g.machines.push_back(
            std::make_unique<nptest::Child>(std::string(JX_STAGE_DIR) + "/" + JXNET_PEER, env));
        g.machines.back()->ask("init -");
        if (i == 0) {
            g.instance = resultWord(g.machines[0]->ask("host Host bench"), 2);
        } else {
            g.machines.back()->ask("enum");
            g.machines.back()->ask("join " + g.instance + " C" + std::to_string(i));
        }
    }
    g.machines[0]->ask("waitplayers " + std::to_string(machines) + " 10000");
    for (int i = 1; i < machines; ++i)
        g.machines[size_t(i)]->tell("newid");
    g.machines[0]->ask("newid", 60000);
    for (int i = 1; i < machines; ++i)
        g.machines[size_t(i)]->answer("newid", 60000);
    return g;
}

inline fs::path scratch(const char* name) {
    const char* home = std::getenv("JX_HOME");
    const fs::path dir = home ? fs::path(home) : fs::temp_directory_path() / "jxnet-bench";
    fs::create_directories(dir);
    return dir / name;
}

} // namespace netbench
