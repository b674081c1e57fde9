// Games across processes: each machine is a child process of the peer program (the library's
// statics are per process), on loopback with an enumeration port of the test's own.
#include "netrawpeer.h"
#include "npchild.h"
#include "npresult.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using nptest::words;

namespace {

class Machine : public nptest::Child {
  public:
    explicit Machine(const std::vector<std::string>& env)
        : Child(std::string(JX_STAGE_DIR) + "/" + JXNET_PEER, env) {}

    // The number after "result" in the answer's line that begins so; -9999 when none.
    long result(const std::string& command, std::vector<std::string>* rest = nullptr,
                int timeoutMs = 30000) {
        long r = -9999;
        for (const std::string& l : ask(command, timeoutMs)) {
            const std::vector<std::string> w = words(l);
            if (w.size() >= 2 && w[0] == "result") {
                r = std::stol(w[1]);
                if (rest)
                    rest->assign(w.begin() + 2, w.end());
            }
        }
        return r;
    }
    // The instance of the hosted session.
    std::string host(const std::string& player, const std::string& game = "game") {
        std::vector<std::string> rest;
        EXPECT_EQ(result("host " + player + " " + game + " map01", &rest), npOk);
        return rest.empty() ? "" : rest[0];
    }
    // Listed sessions: instance -> name.
    std::map<std::string, std::string> enumerate(long* r = nullptr) {
        std::map<std::string, std::string> found;
        for (const std::string& l : ask("enum")) {
            const std::vector<std::string> w = words(l);
            if (w.size() >= 3 && w[0] == "session")
                found[w[1]] = w[2];
            if (w.size() >= 2 && w[0] == "result" && r)
                *r = std::stol(w[1]);
        }
        return found;
    }
    // The first answer line that begins with the word, split.
    std::vector<std::string> line(const std::string& command, const std::string& word,
                                  int timeoutMs = 30000) {
        for (const std::string& l : ask(command, timeoutMs)) {
            const std::vector<std::string> w = words(l);
            if (!w.empty() && w[0] == word)
                return w;
        }
        return {};
    }
    // Waits until the machine lists n players; false when it does not within 10 s.
    bool waitPlayers(int n) {
        return line("waitplayers " + std::to_string(n) + " 10000", "players") ==
               std::vector<std::string>{"players", std::to_string(n)};
    }
    // Players: name -> {number, colour, human, ready}.
    std::map<std::string, std::vector<int>> players() {
        std::map<std::string, std::vector<int>> list;
        for (const std::string& l : ask("players")) {
            const std::vector<std::string> w = words(l);
            if (w.size() == 7)
                list[w[6]] = {std::stoi(w[2]), std::stoi(w[3]), std::stoi(w[4]), std::stoi(w[5])};
        }
        return list;
    }
};

class NetProcess : public testing::Test {
  protected:
    void SetUp() override {
        enumPort = nptest::freeAnyUdpPort();
        env = nptest::loopbackEnvironment(enumPort);
        home = fs::path(std::getenv("JX_HOME"));
    }
    std::unique_ptr<Machine> start(const std::vector<std::string>& more = {}) {
        // A setting given here replaces the test's own of that name.
        const std::vector<std::string> e = nptest::withSettings(env, more);
        auto m = std::make_unique<Machine>(e);
        EXPECT_EQ(m->result("init -"), npOk);
        return m;
    }
    // A host and `clients` joined machines, numbered and started by NEWID.
    void startGame(int clients, const std::vector<std::string>& more = {}) {
        host = start(more);
        instance = host->host("Host");
        for (int i = 0; i < clients; ++i) {
            auto c = start(more);
            EXPECT_EQ(c->enumerate().count(instance), 1u);
            EXPECT_EQ(c->result("join " + instance + " Client" + std::to_string(i)), npOk);
            this->clients.push_back(std::move(c));
        }
        // The host numbers the players it knows: all of them must have been announced.
        EXPECT_TRUE(host->waitPlayers(clients + 1));
        for (auto& c : this->clients)
            c->tell("newid");
        std::vector<std::string> rest;
        EXPECT_EQ(host->result("newid", &rest), npOk);
        for (auto& c : this->clients) {
            const std::vector<std::string> w = words(c->answer("newid").at(0));
            EXPECT_EQ(w.at(1), "0");
            EXPECT_EQ(w.at(3), "1") << "got start";
        }
    }
    // Runs a game in which the machine at `victim` (of all()) is killed mid-game: anywhere in
    // frame `killAt`, or, `betweenFrames`, once it stopped after the frame before.
    void playWithALeaver(size_t victim, int frames, int killAt);
    void playBesideARawMachine(const std::function<void(netRawPeer&)>& misbehave, netRawPeer& raw);
    // Every machine of the game: the host first.
    std::vector<Machine*> all() {
        std::vector<Machine*> m{host.get()};
        for (auto& c : clients)
            m.push_back(c.get());
        return m;
    }

    uint16_t enumPort = 0;
    std::vector<std::string> env;
    fs::path home;
    std::unique_ptr<Machine> host;
    std::vector<std::unique_ptr<Machine>> clients;
    std::string instance;
};

} // namespace

TEST_F(NetProcess, SessionsOfAnotherVersionAreNotListedAndNamesAreCutTo12) {
    auto ours = start();
    const std::string mine = ours->host("Ann", "AVeryLongGameName");
    auto older = start();
    older->ask("version 4 9");
    const std::string theirs = older->host("Bob", "old");
    auto client = start();
    long r = -1;
    const std::map<std::string, std::string> found = client->enumerate(&r);
    EXPECT_EQ(r, npOk);
    EXPECT_EQ(found, (std::map<std::string, std::string>{{mine, "AVeryLongGam"}}));
    // A GUID that was not listed.
    EXPECT_EQ(client->result("join " + theirs + " Carl"), npErrNoSessions);
    EXPECT_EQ(client->result("join {00000000-0000-0000-0000-000000000001} Carl"), npErrNoSessions);
}

TEST_F(NetProcess, ALockedSessionRefusesJoins) {
    auto h = start();
    const std::string id = h->host("Ann");
    auto early = start();
    ASSERT_EQ(early->enumerate().count(id), 1u);
    EXPECT_EQ(h->result("lock"), npOk);
    // The client that listed it before the lock cannot get in; a new look does not list it.
    EXPECT_NE(early->result("join " + id + " Bob"), npOk);
    auto late = start();
    EXPECT_TRUE(late->enumerate().empty());
}

TEST_F(NetProcess, NewIdNumbersEveryPlayerAndEndsWithGotStartEverywhere) {
    host = start();
    instance = host->host("Host");
    auto a = start();
    ASSERT_EQ(a->enumerate().count(instance), 1u);
    ASSERT_EQ(a->result("join " + instance + " Ann"), npOk);
    auto b = start();
    ASSERT_EQ(b->enumerate().count(instance), 1u);
    ASSERT_EQ(b->result("join " + instance + " Bob"), npOk);
    // A computer player on the host takes its NEWID copy too.
    ASSERT_EQ(host->result("cpu CPU"), npOk);
    ASSERT_TRUE(host->waitPlayers(4));
    ASSERT_TRUE(a->waitPlayers(4));
    ASSERT_TRUE(b->waitPlayers(4));
    a->tell("newid");
    b->tell("newid");
    std::vector<std::string> rest;
    EXPECT_EQ(host->result("newid", &rest), npOk);
    EXPECT_EQ(rest, (std::vector<std::string>{"gotstart", "1"}));
    EXPECT_EQ(words(a->answer("newid").at(0)),
              (std::vector<std::string>{"result", "0", "gotstart", "1"}));
    EXPECT_EQ(words(b->answer("newid").at(0)),
              (std::vector<std::string>{"result", "0", "gotstart", "1"}));
    // Every machine sees the host's numbering: four different numbers 1 ... 4, the computer
    // player not human.
    const auto atHost = host->players();
    ASSERT_EQ(atHost.size(), 4u);
    std::set<int> numbers;
    for (const auto& [name, p] : atHost) {
        numbers.insert(p[0]);
        EXPECT_EQ(p[0], p[1]) << name;
    }
    EXPECT_EQ(numbers, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(atHost.at("CPU")[2], 0);
    EXPECT_EQ(a->players(), atHost);
    EXPECT_EQ(b->players(), atHost);
}

TEST_F(NetProcess, SetupIsAcknowledgedByEveryClientAndReportedOnce) {
    host = start();
    instance = host->host("Host");
    std::vector<std::unique_ptr<Machine>> cs;
    for (int i = 0; i < 2; ++i) {
        cs.push_back(start());
        ASSERT_EQ(cs.back()->enumerate().count(instance), 1u);
        ASSERT_EQ(cs.back()->result("join " + instance + " C" + std::to_string(i)), npOk);
        cs.back()->tell("waitsetup");
    }
    ASSERT_TRUE(host->waitPlayers(3));
    EXPECT_EQ(host->result("setup level07 1500"), npOk);
    for (auto& c : cs) {
        const std::vector<std::string> lines = c->answer("waitsetup");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "result 0");
        EXPECT_EQ(lines[1], "setup level07 1500");
        EXPECT_EQ(c->line("updated", "updated"), (std::vector<std::string>{"updated", "1"}));
        EXPECT_EQ(c->line("updated", "updated"), (std::vector<std::string>{"updated", "0"}));
    }
}

TEST_F(NetProcess, LobbyLaunchWithoutSettingsIsNoLobby) {
    auto m = start();
    EXPECT_EQ(m->line("lobbycheck", "result"),
              (std::vector<std::string>{"result", "0", "lobby", "0"}));
}

TEST_F(NetProcess, HostAndClientLaunchedByALobbyMeetInItsSession) {
    const fs::path hostFile = home / "host.lobby";
    const fs::path joinFile = home / "join.lobby";
    const std::string common = "session.name = Friday\nsession.application = "
                               "{A569BB80-575D-11D1-9C11-008048A9B101}\nsession.user1 = 5\n"
                               "session.maxplayers = 4\nmap = level03\n";
    std::ofstream(hostFile) << "role = host\nplayer = Lobbyhost\n" << common;
    std::ofstream(joinFile) << "role = join\nplayer = Lobbyjoin\naddress = \n" << common;
    auto h = start({"JX_LOBBY_SETTINGS=" + hostFile.string()});
    EXPECT_EQ(h->line("lobbycheck", "result"),
              (std::vector<std::string>{"result", "0", "lobby", "1"}));
    std::vector<std::string> hosted;
    ASSERT_EQ(h->result("lobbyhost", &hosted), npOk);
    auto j = start({"JX_LOBBY_SETTINGS=" + joinFile.string()});
    EXPECT_EQ(j->line("lobbycheck", "result"),
              (std::vector<std::string>{"result", "0", "lobby", "1"}));
    std::vector<std::string> joined;
    ASSERT_EQ(j->result("lobbyjoin", &joined), npOk);
    EXPECT_EQ(joined, hosted);
    const auto players = j->players();
    EXPECT_EQ(players.count("Lobbyhost"), 1u);
    EXPECT_EQ(players.count("Lobbyjoin"), 1u);
    // The settings went back to the file with the game's session flags.
    std::ifstream in(hostFile);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("0x00002044"), std::string::npos) << text;
}

TEST_F(NetProcess, UnansweredPingTakesTenLimitsAndAveragesTheLimit) {
    // Long enough a silence allowed that the stopped client stays in the session.
    startGame(1, {"JX_NET_SILENCE_MS=30000"});
    // The client stops answering: it is stopped.
    clients[0]->kill(SIGSTOP);
    const std::vector<std::string> w = host->line("ping 150", "ping", 60000);
    clients[0]->kill(SIGCONT);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_GE(std::stoi(w[1]), 1500);
    EXPECT_LT(std::stoi(w[1]), 1500 + 1000);
    EXPECT_EQ(w[2], "150");
}

TEST_F(NetProcess, AnsweredPingEndsEachRoundEarlyAndMenuPingReportsOncePerTenRounds) {
    startGame(1);
    const std::vector<std::string> w = host->line("ping 2000", "ping", 60000);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_LT(std::stoi(w[1]), 2000);
    EXPECT_LT(std::stoi(w[2]), 2000);
    const std::vector<std::string> menu = host->line("menuping 2000", "menuping", 120000);
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[2], "2");
    // Ten rounds of at least a call each per report, and one call that starts over between.
    EXPECT_GE(std::stoi(menu[1]), 2 * 10 + 1);
}

TEST_F(NetProcess, ChatLinesReachTheColoursOfTheirMaskAndAreCutToTheBuffer) {
    startGame(2);
    const int first = host->players().at("Client0")[1];
    const int second = host->players().at("Client1")[1];
    ASSERT_NE(first, second);
    const auto bit = [](int colour) { return std::to_string(1 << (colour - 1)); };
    // A line for the second client only, then one for the first only: each reaches its own.
    EXPECT_EQ(host->result("chat " + bit(second) + " for the second"), npOk);
    EXPECT_EQ(host->result("chat " + bit(first) + " hello there first"), npOk);
    EXPECT_EQ(clients[0]->line("getchat 8 3000", "chat"),
              (std::vector<std::string>{"chat", "Host", ">"}));
    EXPECT_TRUE(clients[0]->line("getchat 64 300", "chat").empty());
    EXPECT_EQ(clients[1]->line("getchat 64 3000", "chat"),
              (std::vector<std::string>{"chat", "Host", ">", "for", "the", "second"}));
    EXPECT_EQ(host->result("chat 255 all"), npOk);
    EXPECT_EQ(clients[1]->line("getchat 64 3000", "chat"),
              (std::vector<std::string>{"chat", "Host", ">", "all"}));
    EXPECT_EQ(clients[0]->line("getchat 64 3000", "chat"),
              (std::vector<std::string>{"chat", "Host", ">", "all"}));
    EXPECT_TRUE(clients[1]->line("getchat 64 300", "chat").empty());
}

TEST_F(NetProcess, FilesArriveWholeAlsoWithReorderedChunks) {
    startGame(1, {"JX_NET_FAULTS=reorder=300,dup=100,seed=5"});
    EXPECT_EQ(host->result("resend 100"), -9999);
    EXPECT_EQ(host->result("sendfile 7 2500"), 1);
    EXPECT_EQ(clients[0]->line("file 7 10000", "file"),
              (std::vector<std::string>{"file", "7", "2500", "1", "1"}));
    EXPECT_EQ(host->result("sendfile 8 300000"), 1);
    EXPECT_EQ(clients[0]->line("file 8 20000", "file"),
              (std::vector<std::string>{"file", "8", "300000", "1", "1"}));
}

namespace {

// Runs the lock-step loop on every machine at once and checks that they executed the same
// messages in the same frames and none ran more than three frames ahead.
void playTogether(const std::vector<Machine*>& machines, int frames, int orders, int frameMs) {
    const fs::path progress = fs::path(std::getenv("JX_HOME")) / "progress";
    {
        std::ofstream out(progress, std::ios::binary);
        const std::string zeros(machines.size() * 8, '\0');
        out << zeros;
    }
    for (size_t i = 0; i < machines.size(); ++i)
        machines[i]->ask("resend 100");
    for (size_t i = 0; i < machines.size(); ++i)
        machines[i]->tell("game " + std::to_string(frames) + " " + std::to_string(orders) + " " +
                          std::to_string(frameMs) + " " + progress.string() + " " +
                          std::to_string(i) + " " + std::to_string(machines.size()));
    std::set<std::string> digests;
    const int expected = int(machines.size()) * orders * (frames - 6);
    for (size_t i = 0; i < machines.size(); ++i) {
        const std::vector<std::string> lines = machines[i]->answer("game", 300000);
        ASSERT_EQ(lines.size(), 1u);
        const std::vector<std::string> w = words(lines[0]);
        ASSERT_GE(w.size(), 9u) << lines[0];
        EXPECT_EQ(std::stoi(w[2]), expected) << "machine " << i << ": " << lines[0];
        EXPECT_EQ(w[4], "0") << "late, machine " << i;
        EXPECT_LE(std::stoi(w[6]), 3) << "ahead, machine " << i;
        digests.insert(w[8]);
    }
    EXPECT_EQ(digests.size(), 1u);
}

const char* const kFaults = "JX_NET_FAULTS=loss=20,dup=20,reorder=40,corrupt=10,seed=";

} // namespace

TEST_F(NetProcess, TwoMachinesStayInLockStepThroughLossReorderingDuplicationAndCorruption) {
    host = start({std::string(kFaults) + "11"});
    instance = host->host("Host");
    clients.push_back(start({std::string(kFaults) + "12"}));
    ASSERT_EQ(clients[0]->enumerate().count(instance), 1u);
    ASSERT_EQ(clients[0]->result("join " + instance + " Client"), npOk);
    ASSERT_TRUE(host->waitPlayers(2));
    clients[0]->tell("newid");
    ASSERT_EQ(host->result("newid"), npOk);
    clients[0]->answer("newid");
    playTogether(all(), 2000, 3, 4);
}

TEST_F(NetProcess, FourMachinesStayInLockStepThroughLossReorderingDuplicationAndCorruption) {
    host = start({std::string(kFaults) + "21"});
    instance = host->host("Host");
    for (int i = 0; i < 3; ++i) {
        clients.push_back(start({std::string(kFaults) + std::to_string(22 + i)}));
        ASSERT_EQ(clients.back()->enumerate().count(instance), 1u);
        ASSERT_EQ(clients.back()->result("join " + instance + " C" + std::to_string(i)), npOk);
    }
    ASSERT_TRUE(host->waitPlayers(4));
    for (auto& c : clients)
        c->tell("newid");
    ASSERT_EQ(host->result("newid"), npOk);
    for (auto& c : clients)
        c->answer("newid");
    playTogether(all(), 1500, 2, 5);
}

namespace {

// The progress file of a game: one int64 per machine, the frame it announced last.
class Progress {
  public:
    explicit Progress(size_t machines) : path_(fs::path(std::getenv("JX_HOME")) / "progress") {
        std::ofstream(path_, std::ios::binary) << std::string(machines * 8, '\0');
        const int fd = ::open(path_.c_str(), O_RDWR);
        map_ = ::mmap(nullptr, machines * 8, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        size_ = machines * 8;
    }
    ~Progress() { ::munmap(map_, size_); }
    std::string path() const { return path_.string(); }
    std::atomic<int64_t>& at(size_t machine) {
        return static_cast<std::atomic<int64_t>*>(map_)[machine];
    }

  private:
    fs::path path_;
    void* map_ = nullptr;
    size_t size_ = 0;
};

std::vector<std::string> fileLines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

} // namespace

// Every machine plays; once the victim has announced frame `killAt` it is killed. The
// survivors must execute the same orders in the same frames, the victim's included, to the
// end.
void NetProcess::playWithALeaver(size_t victim, int frames, int killAt) {
    const std::vector<Machine*> machines = all();
    Progress progress(machines.size());
    for (size_t i = 0; i < machines.size(); ++i) {
        machines[i]->ask("resend 100");
        machines[i]->tell("game " + std::to_string(frames) + " 2 3 " + progress.path() + " " +
                          std::to_string(i) + " " + std::to_string(machines.size()) + " " +
                          (home / ("dump" + std::to_string(i))).string());
    }
    while (progress.at(victim).load() < killAt)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    machines[victim]->kill();
    // Nobody waits for it at the end.
    progress.at(victim).store(frames + 1000);
    std::set<std::string> digests;
    std::vector<std::string> dump;
    std::set<std::string> executed;
    for (size_t i = 0; i < machines.size(); ++i) {
        if (i == victim)
            continue;
        const std::vector<std::string> lines = machines[i]->answer("game", 120000);
        ASSERT_EQ(lines.size(), 1u);
        const std::vector<std::string> w = words(lines[0]);
        ASSERT_GE(w.size(), 9u) << lines[0];
        ASSERT_EQ(w[1], "executed") << "machine " << i << ": " << lines[0];
        executed.insert(w[2]);
        digests.insert(w[8]);
        const std::vector<std::string> mine = fileLines(home / ("dump" + std::to_string(i)));
        if (dump.empty()) {
            dump = mine;
            continue;
        }
        ASSERT_EQ(mine.size(), dump.size()) << "machine " << i;
        for (size_t l = 0; l < dump.size(); ++l)
            ASSERT_EQ(mine[l], dump[l]) << "machine " << i << ", executed order " << l;
    }
    EXPECT_EQ(executed.size(), 1u);
    EXPECT_EQ(digests.size(), 1u);
    // The leaver's orders ran up to some frame, and after it the survivors' went on.
    int lastOfVictim = 0, last = 0;
    const int victimNumber = int(victim) + 1;
    for (const std::string& l : dump) {
        const std::vector<std::string> w = words(l);
        last = std::stoi(w[0]);
        if (std::stoi(w[1]) == victimNumber)
            lastOfVictim = last;
    }
    EXPECT_GT(lastOfVictim, killAt - 10);
    EXPECT_GT(last, lastOfVictim + 100);
}

TEST_F(NetProcess, AClientKilledMidGameLeavesTheSurvivorsRunningTheSameOrders) {
    // The kill is seen at once; the silence limit only gives a loaded machine time to settle.
    startGame(2, {"JX_NET_SILENCE_MS=4000"});
    // Player numbers follow the order of joining: the victim's is its place + 1.
    ASSERT_EQ(clients[1]->players().at("Client1")[0], 3);
    playWithALeaver(2, 900, 250);
}

TEST_F(NetProcess, AHostKilledMidGameHandsTheGameToAClientAndTheSurvivorsAgree) {
    // The kill is seen at once; the silence limit only gives a loaded machine time to settle.
    startGame(2, {"JX_NET_SILENCE_MS=4000"});
    ASSERT_EQ(host->players().at("Host")[0], 1);
    // Killed anywhere in its frame: a host killed while it writes one message to each client in
    // turn leaves them with different last messages, which the survivors hand on to each other.
    playWithALeaver(0, 900, 250);
    // The client that joined first hosts now.
    EXPECT_EQ(clients[0]->line("amhost", "amhost"), (std::vector<std::string>{"amhost", "1"}));
    EXPECT_EQ(clients[1]->line("amhost", "amhost"), (std::vector<std::string>{"amhost", "0"}));
}

// g++ names ThreadSanitizer with a macro, clang only through __has_feature.
#if defined(__SANITIZE_THREAD__)
#define JX_TEST_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define JX_TEST_UNDER_TSAN 1
#endif
#endif
#ifndef JX_TEST_UNDER_TSAN
#define JX_TEST_UNDER_TSAN 0
#endif

namespace {

// The resident memory of a process, in bytes.
int64_t residentBytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(words(line).at(1)) * 1024;
    return -1;
}

const npGuid kGame = [] {
    npGuid g;
    npGuidFromText("{A569BB80-575D-11D1-9C11-008048A9B101}", g);
    return g;
}();

} // namespace

// Host, one client and a raw machine joined before the start, which takes part in the start
// handshake; then the two play while the raw machine does what `misbehave` makes it do.
void NetProcess::playBesideARawMachine(const std::function<void(netRawPeer&)>& misbehave,
                                       netRawPeer& raw) {
    host = start();
    instance = host->host("Host");
    clients.push_back(start());
    ASSERT_EQ(clients[0]->enumerate().count(instance), 1u);
    ASSERT_EQ(clients[0]->result("join " + instance + " Client"), npOk);
    ASSERT_TRUE(raw.join(enumPort, kGame, "Raw"));
    raw.keep(true);
    ASSERT_TRUE(host->waitPlayers(3));
    ASSERT_TRUE(clients[0]->waitPlayers(3));
    clients[0]->tell("newid");
    ASSERT_EQ(host->result("newid"), npOk);
    clients[0]->answer("newid");
    // The game has begun: a machine that comes now is turned away.
    netRawPeer late;
    EXPECT_FALSE(late.join(enumPort, kGame, "Late"));
    misbehave(raw);
    const auto began = std::chrono::steady_clock::now();
    playTogether(all(), 300, 2, 2);
    const auto took = std::chrono::steady_clock::now() - began;
    // The raw machine held the game up once, for the silence limit (1.5 s), and no longer.
    EXPECT_LT(took, std::chrono::seconds(6));
    EXPECT_TRUE(raw.closedByHost(5000)) << "the raw machine was not expelled";
    EXPECT_EQ(host->players().count("Raw"), 0u);
    EXPECT_EQ(clients[0]->players().count("Raw"), 0u);
}

TEST_F(NetProcess, APlayerThatNeverSendsItsSyncIsLostEverywhereAfterTheSilenceLimit) {
    netRawPeer raw;
    playBesideARawMachine([](netRawPeer&) {}, raw);
}

TEST_F(NetProcess, APeerThatSendsAMessageToOneMachineOnlyHoldsNobodyPastTheSilenceLimit) {
    netRawPeer raw;
    playBesideARawMachine(
        [&](netRawPeer& r) {
            // An order for frame 5 numbered 1, to the client only; the others never see it.
            std::vector<uint8_t> order(64);
            const uint8_t bytes[5] = {9, 9, 9, 9, 9};
            order.resize(netBuildGameData(order.data(), 64, 0, 5, 3, bytes, sizeof bytes));
            const auto players = clients[0]->players();
            uint32_t client = 0;
            for (const std::string& l : clients[0]->ask("players")) {
                const std::vector<std::string> w = words(l);
                if (w.size() == 7 && w[6] == "Client")
                    client = uint32_t(std::stoul(w[1]));
            }
            ASSERT_NE(client, 0u);
            r.send(order, client);
            ASSERT_TRUE(r.flushed());
        },
        raw);
}

TEST_F(NetProcess, FileOffersBeyondTheLimitAreRefusedAndChatStillFlows) {
    // Files on their way may hold 4 MB together; eight offers of 2 MB come at once.
    std::vector<std::string> limit{"JX_NET_FILES_MB=4"};
    // Under the address sanitizer freed blocks are kept back for a while: not here, where the
    // resident memory is measured.
    if (const char* asan = std::getenv("ASAN_OPTIONS"))
        limit.push_back(std::string("ASAN_OPTIONS=") + asan + ":quarantine_size_mb=0");
    host = start(limit);
    instance = host->host("Host");
    clients.push_back(start(limit));
    ASSERT_EQ(clients[0]->enumerate().count(instance), 1u);
    ASSERT_EQ(clients[0]->result("join " + instance + " Client"), npOk);
    netRawPeer raw;
    ASSERT_TRUE(raw.join(enumPort, kGame, "Raw"));
    raw.keep(false);
    ASSERT_TRUE(host->waitPlayers(3));
    const int64_t before = residentBytes(host->pid());
    constexpr uint32_t kSize = 2u << 20;
    for (uint32_t id = 1; id <= 8; ++id) {
        netFileStartMessage m;
        raw.send(netRawPeer::bytesOf(m, netBuildFileStart(m, 0, "big", kSize, id)));
    }
    std::vector<uint8_t> data(netFileChunkSize, 0x5A);
    for (uint32_t chunk = 0; chunk < kSize / netFileChunkSize; ++chunk)
        for (uint32_t id = 1; id <= 8; ++id) {
            netFileMessage m;
            raw.send(netRawPeer::bytesOf(
                m, netBuildFile(m, 0, id, data.data(), netFileChunkSize, chunk)));
        }
    // While the chunks pour in, a chat line gets through.
    EXPECT_EQ(clients[0]->result("chat 255 still here"), npOk);
    EXPECT_EQ(host->line("getchat 64 20000", "chat", 30000),
              (std::vector<std::string>{"chat", "Client", ">", "still", "here"}));
    ASSERT_TRUE(raw.flushed(120000));
    // Two files fit the limit and arrive whole; the others were refused.
    EXPECT_EQ(host->line("file 1 60000", "file", 90000),
              (std::vector<std::string>{"file", "1", std::to_string(kSize), "1", "0"}));
    EXPECT_EQ(host->line("file 2 60000", "file", 90000).at(3), "1");
    EXPECT_EQ(host->line("file 3 100", "file"), (std::vector<std::string>{"file", "3", "none"}));
    // The files' 4 MB, and the network's own buffers: a full mailbox holds 4 MB, a connection
    // falling behind 1 MB, and the allocator keeps some.
    [[maybe_unused]] const int64_t grown = residentBytes(host->pid()) - before;
#if !JX_TEST_UNDER_TSAN // its shadow of every byte counts as resident too
    EXPECT_LT(grown, int64_t(4 + 16) << 20) << "the host grew by " << (grown >> 20) << " MB";
#endif
}

TEST_F(NetProcess, AMachineGetsNoMorePlayersThanTheGameHolds) {
    host = start();
    instance = host->host("Host");
    netRawPeer raw;
    ASSERT_TRUE(raw.join(enumPort, kGame, "Raw0"));
    int made = 1;
    npResult refused = npOk;
    for (int i = 1; i < 20; ++i) {
        npResult r = npOk;
        if (raw.addPlayer(("Raw" + std::to_string(i)).c_str(), &r) != 0)
            ++made;
        else
            refused = r;
    }
    EXPECT_EQ(made, 7); // with the host's, eight
    EXPECT_EQ(refused, npErrCantAddPlayer);
    ASSERT_TRUE(host->waitPlayers(8));
    // The host lists a player as it is made and numbers it a moment later (-1 until then).
    std::set<int> numbers;
    size_t listed = 0;
    for (int tries = 0; tries < 100; ++tries) {
        const auto players = host->players();
        listed = players.size();
        numbers.clear();
        for (const auto& [name, p] : players)
            numbers.insert(p[0]);
        if (!numbers.count(-1))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(listed, 8u);
    EXPECT_EQ(numbers, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}
