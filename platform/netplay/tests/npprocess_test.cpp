// Sessions across processes: machines are child processes of the peer program, driven through
// pipes, on loopback (and, where the test may make network namespaces, across a veth pair).
#include "npchild.h"
#include "npguid.h"
#include "npresult.h"
#include "nptypes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <set>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// One peer program, spoken to line by line.
class Peer : public nptest::Child {
  public:
    // `prefix` runs the program through another one (ip netns exec ...).
    Peer(const std::vector<std::string>& extraEnv, const std::vector<std::string>& prefix = {})
        : Child(std::string(JX_STAGE_DIR) + "/" + NETPLAY_PEER, extraEnv, prefix) {}

    // The result number of a one-line answer "result <n> ...", and its further words.
    long result(const std::string& command, std::vector<std::string>* rest = nullptr) {
        // One command must bring back exactly one line. Anything else is recorded as a test
        // failure and answered with -9999, so the caller's own comparison still runs and reports
        // the command that went wrong.
        const std::vector<std::string> lines = ask(command);
        if (lines.size() != 1) {
            ADD_FAILURE() << command << ": " << lines.size() << " lines";
            return -9999;
        }
        // The line is split into words: "result 0 17" gives w[1] = "0" as the return value, and
        // rest receives {"17"}. A bare "result 0" leaves rest empty, which create() and host()
        // check for.
        std::vector<std::string> w = nptest::words(lines[0]);
        if (w.size() < 2 || w[0] != "result") {
            ADD_FAILURE() << command << ": " << lines[0];
            return -9999;
        }
        // assign replaces what an earlier call left in the vector, so a test may hand the same one
        // to several commands.
        if (rest)
            rest->assign(w.begin() + 2, w.end());
        // std::stol takes a minus sign, and throws on a word that is no number; the test framework
        // then reports the exception as a failure of the test.
        return std::stol(w[1]);
    }
    // "create": the new player's id.
    npPlayerId create(const std::string& name, uint32_t flags = 0) {
        std::vector<std::string> rest;
        // A failed creation is recorded here but does not end the test. The 0 returned below
        // stands for "no player", since an answer without further words holds no id.
        EXPECT_EQ(result("create " + name + " " + std::to_string(flags), &rest), npOk);
        return rest.empty() ? 0 : npPlayerId(std::stoul(rest[0]));
    }
    // Returns the instance text of the new session, the first word after the result number. The
    // other peers look it up in enumerate() and name it in "join", so an empty return makes their
    // later checks fail too.
    std::string host(const std::string& name, uint32_t max = 0, uint32_t flags = 0,
                     const std::string& app = "") {
        std::vector<std::string> rest;
        EXPECT_EQ(result("host " + name + " " + std::to_string(max) + " " + std::to_string(flags) +
                             " " + app,
                         &rest),
                  npOk);
        return rest.empty() ? "" : rest[0];
    }
    // The sessions an enumeration lists: instance text -> name.
    std::map<std::string, std::string> enumerate() {
        // The map is keyed by instance, so a session that answers twice still counts once, while
        // two sessions of the same name stay apart. Lines that do not start with "session" are
        // passed over. A name is taken as one word, so tests use names without spaces.
        std::map<std::string, std::string> found;
        for (const std::string& l : ask("enum")) {
            const std::vector<std::string> w = nptest::words(l);
            if (w.size() >= 3 && w[0] == "session")
                found[w[1]] = w[2];
        }
        return found;
    }
    // Received streams: (from, to) -> {count, in order, intact}.
    struct Stream {
        // The defaults describe a stream from which nothing came: no messages, and neither order
        // nor content vouched for.
        uint32_t count = 0;
        bool ordered = false;
        bool intact = false;
    };
    // Asks the peer to take up to `count` messages in at most `ms` milliseconds and to sum them up
    // by sender and receiver, so that thousands of messages cross the pipe as a few lines. The
    // allowance given to ask is 30 s longer than the peer's own wait: 20000 ms becomes 50000.
    std::map<std::pair<npPlayerId, npPlayerId>, Stream> receive(uint32_t count, int ms) {
        std::map<std::pair<npPlayerId, npPlayerId>, Stream> streams;
        for (const std::string& l :
             ask("recv " + std::to_string(count) + " " + std::to_string(ms), ms + 30000)) {
            // Words 1 and 3 are the sender and the receiver, 5 is the count, 7 and 9 are the flags
            // for order and content. Lines that do not have ten words are skipped.
            const std::vector<std::string> w = nptest::words(l);
            if (w.size() == 10 && w[0] == "from")
                streams[{npPlayerId(std::stoul(w[1])), npPlayerId(std::stoul(w[3]))}] = {
                    uint32_t(std::stoul(w[5])), w[7] == "1", w[9] == "1"};
        }
        return streams;
    }
    // Players named by the first `count` system messages of the type within ms.
    std::multiset<npPlayerId> system(uint32_t type, uint32_t count, int ms = 8000) {
        // A multiset keeps repeats, so a message that came twice shows up in a comparison, while
        // the order of arrival does not matter. The third word of a line is what the message is
        // about; a message that names nobody, as a lost session, is entered as 0 and can still be
        // counted.
        std::multiset<npPlayerId> seen;
        for (const std::string& l : ask("sys " + std::to_string(type) + " " +
                                            std::to_string(count) + " " + std::to_string(ms),
                                        ms + 30000)) {
            const std::vector<std::string> w = nptest::words(l);
            if (w.size() == 3)
                seen.insert(npPlayerId(std::stol(w[2])));
            else if (w.size() == 2)
                seen.insert(0);
        }
        return seen;
    }
};

// Loopback settings of the test's own for every peer it starts.
class NpProcess : public testing::Test {
  protected:
    // The peers of one test find each other because they share this enumeration port. A port
    // picked afresh for each test keeps the sessions of other tests on the same computer out of
    // the lists that are compared.
    void SetUp() override {
        enumPort = nptest::freeAnyUdpPort();
        env = nptest::loopbackEnvironment(enumPort);
    }
    std::unique_ptr<Peer> start(const std::vector<std::string>& more = {},
                                const char* address = "-") {
        // A setting given here replaces the test's own of that name.
        const std::vector<std::string> e = nptest::withSettings(env, more);
        auto p = std::make_unique<Peer>(e);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void. With the address "-" the peer enumerates by broadcast; other tests pass
        // "a.b.c.d:port" to ask one host.
        EXPECT_EQ(p->result(std::string("init ") + address), npOk);
        return p;
    }
    // A host with the server player, and `clients` joined machines with one player each.
    void startSession(int clients) {
        // The session and its server player exist before any client starts, and the clients join
        // one after another, so ids[i] is the player of clients[i] and the order of joining is
        // known. The parameter hides the member of the same name, hence this->clients below.
        host = start();
        instance = host->host("game");
        hostPlayer = host->create("Host", npPlayerServer);
        for (int i = 0; i < clients; ++i) {
            auto c = start();
            // A join names a session by its instance, so the client looks for the session first;
            // the check also tells a failed enumeration from a refused join.
            EXPECT_EQ(c->enumerate().count(instance), 1u);
            EXPECT_EQ(c->result("join " + instance), npOk);
            ids.push_back(c->create(std::string("c").append(std::to_string(i))));
            this->clients.push_back(std::move(c));
        }
    }
    uint16_t enumPort = 0;
    std::vector<std::string> env;
    std::unique_ptr<Peer> host;
    std::vector<std::unique_ptr<Peer>> clients;
    std::string instance;
    npPlayerId hostPlayer = 0;
    // Parallel to `clients`: the player at an index lives on the machine at that index. Players
    // that a test creates beyond these are kept in variables of its own.
    std::vector<npPlayerId> ids;
};

} // namespace

// Four hosts share one enumeration port and differ in one respect each, so only the first may be
// listed. The second half repeats the question to single addresses, where a host that takes nobody
// must stay out of the list as well.
TEST_F(NpProcess, EnumerationByBroadcastAndByAddressListsOnlyJoinableSessionsOfTheApplication) {
    auto open = start();
    const std::string openInstance = open->host("open", 4);
    auto disabled = start();
    disabled->host("disabled", 4, npSessionJoinDisabled);
    auto full = start();
    // With a limit of one, the server player alone fills the session, so no second machine is
    // needed to make it full.
    full->host("full", 1);
    full->create("alone", npPlayerServer);
    auto other = start();
    other->host("other", 4, 0, "{0BADC0DE-0000-4000-8000-000000000001}");

    auto client = start();
    const std::map<std::string, std::string> found = client->enumerate();
    EXPECT_EQ(found, (std::map<std::string, std::string>{{openInstance, "open"}}));

    // Asking one address: hosts on ports of their own, one open, one join-disabled.
    const std::string openPort = "JX_NET_ENUM_PORT=" + std::to_string(nptest::freeAnyUdpPort());
    const std::string closedPort = "JX_NET_ENUM_PORT=" + std::to_string(nptest::freeAnyUdpPort());
    auto openAlone = start({openPort});
    const std::string aloneInstance = openAlone->host("alone", 4);
    auto closedAlone = start({closedPort});
    closedAlone->host("closed", 4, npSessionJoinDisabled);
    auto askOpen = start({}, ("127.0.0.1:" + openPort.substr(openPort.find('=') + 1)).c_str());
    EXPECT_EQ(askOpen->enumerate(), (std::map<std::string, std::string>{{aloneInstance, "alone"}}));
    auto askClosed =
        start({}, ("127.0.0.1:" + closedPort.substr(closedPort.find('=') + 1)).c_str());
    EXPECT_TRUE(askClosed->enumerate().empty());
    // The joins come last because they change the sessions. They show that what was listed can
    // also be entered, once through a direct question and once through the broadcast.
    EXPECT_EQ(askOpen->result("join " + aloneInstance), npOk);
    EXPECT_EQ(client->result("join " + openInstance), npOk);
}

TEST_F(NpProcess, TwoMachinesExchangeThousandsOfMessagesInOrder) {
    startSession(1);
    Peer& c = *clients[0];
    const npPlayerId p = ids[0];
    // The words after "send" are the sender, the receiver (0 for all others), the number of
    // messages, their size and whether to send asynchronously. The client's sends report npOk, the
    // host's asynchronous ones npPending.
    EXPECT_EQ(c.result("send " + std::to_string(p) + " 0 5000 100 0"), npOk);
    EXPECT_EQ(host->result("send " + std::to_string(hostPlayer) + " " + std::to_string(p) +
                           " 5000 100 1"),
              npPending);
    const auto atHost = host->receive(5000, 20000);
    ASSERT_EQ(atHost.size(), 1u);
    // at() throws when the stream is absent, which fails the test at this point rather than
    // comparing an empty Stream.
    const Peer::Stream s = atHost.at({p, hostPlayer});
    EXPECT_EQ(s.count, 5000u);
    EXPECT_TRUE(s.ordered);
    EXPECT_TRUE(s.intact);
    const auto atClient = c.receive(5000, 20000);
    const Peer::Stream back = atClient.at({hostPlayer, p});
    EXPECT_EQ(back.count, 5000u);
    EXPECT_TRUE(back.ordered);
    EXPECT_TRUE(back.intact);
    // Each asynchronous send completed, successfully.
    const std::multiset<npPlayerId> completions = host->system(npSysSendComplete, 5000, 10000);
    // For this type of message the set holds result codes and not player ids, so 5000 entries that
    // all equal npOk mean that no completion was lost, repeated or unsuccessful.
    EXPECT_EQ(completions.size(), 5000u);
    EXPECT_EQ(completions.count(npOk), 5000u);
}

TEST_F(NpProcess, FourMachinesEachHearEveryOtherPlayerOnceLocalOnesIncluded) {
    startSession(3);
    // A second player on the host's machine, as a computer player would be.
    const npPlayerId computer = host->create("Computer");
    std::vector<npPlayerId> all{hostPlayer, computer};
    all.insert(all.end(), ids.begin(), ids.end());
    // A send has to be issued on the machine that owns the sending player, so each player is
    // paired with its peer; the host's peer appears twice.
    std::vector<std::pair<Peer*, npPlayerId>> senders{{host.get(), hostPlayer},
                                                      {host.get(), computer}};
    for (size_t i = 0; i < clients.size(); ++i)
        senders.push_back({clients[i].get(), ids[i]});
    const uint32_t perSender = 1000;
    // All senders are started before anybody reads, so the messages of the five players mix on the
    // way and wait in the peers' queues until collect() asks for them.
    for (auto& [peer, id] : senders)
        EXPECT_EQ(peer->result("send " + std::to_string(id) + " 0 " + std::to_string(perSender) +
                               " 64 0"),
                  npOk);
    std::map<std::pair<npPlayerId, npPlayerId>, Peer::Stream> got;
    const auto collect = [&](Peer& peer, uint32_t receivers) {
        // Five players take part, so each receiver hears four others. The host's machine with two
        // receivers expects 2 * 4 * 1000 = 8000 messages, a client with one receiver 4000.
        for (const auto& [key, s] : peer.receive(receivers * 4 * perSender, 20000))
            got[key] = s;
    };
    collect(*host, 2);
    for (auto& c : clients)
        collect(*c, 1);
    for (npPlayerId from : all)
        for (npPlayerId to : all) {
            if (from == to) {
                EXPECT_EQ(got.count({from, to}), 0u) << "a player heard itself";
                continue;
            }
            const auto it = got.find({from, to});
            ASSERT_NE(it, got.end()) << from << " -> " << to;
            EXPECT_EQ(it->second.count, perSender) << from << " -> " << to;
            EXPECT_TRUE(it->second.ordered) << from << " -> " << to;
            EXPECT_TRUE(it->second.intact) << from << " -> " << to;
        }
    // Five senders times four receivers make 20 streams. The count catches any stream between ids
    // that the loops above do not know.
    EXPECT_EQ(got.size(), all.size() * (all.size() - 1));
}

TEST_F(NpProcess, AKilledMachinesPlayersAreDestroyedEverywhereElse) {
    startSession(2);
    // The second player shows that the whole machine goes: one broken connection must destroy both
    // of its players at the host and at the remaining client.
    const npPlayerId second = clients[0]->create("c0b");
    clients[0]->kill();
    const std::multiset<npPlayerId> expected{ids[0], second};
    EXPECT_EQ(host->system(npSysDestroyPlayer, 2), expected);
    EXPECT_EQ(clients[1]->system(npSysDestroyPlayer, 2), expected);
    const std::vector<std::string> left = host->ask("players");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(nptest::words(left[0]).size(), 3u); // "players", the host's and the other client's
}

TEST_F(NpProcess, AKilledHostLeavesEachMachineSessionLostAndItsRemotePlayersDestroyed) {
    startSession(2);
    host->kill();
    for (size_t i = 0; i < clients.size(); ++i) {
        EXPECT_EQ(clients[i]->system(npSysSessionLost, 1).size(), 1u);
        // With two clients, 1 - i is the other one: client 0 must see ids[1] go and client 1
        // ids[0], each together with the host's player. A client's own player is not in the list,
        // and a send from it is answered with npErrSessionLost.
        EXPECT_EQ(clients[i]->system(npSysDestroyPlayer, 2),
                  (std::multiset<npPlayerId>{hostPlayer, ids[1 - i]}));
        EXPECT_EQ(clients[i]->result("send " + std::to_string(ids[i]) + " 0 1 8 0"),
                  npErrSessionLost);
    }
}

TEST_F(NpProcess, AFrozenMachineFallsSilentPastItsHeartbeatAndIsDropped) {
    startSession(2);
    // A stopped process keeps its sockets open and the kernel goes on acknowledging for it, so no
    // connection breaks. The missing heartbeats are the only sign that the machine is gone.
    clients[0]->kill(SIGSTOP);
    // This local hides the fixture's start(), so no peer can be started by that name further down.
    // The steady clock is used because a change of the wall clock would distort the measured time.
    const uint64_t start = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
    EXPECT_EQ(host->system(npSysDestroyPlayer, 1), (std::multiset<npPlayerId>{ids[0]}));
    EXPECT_EQ(clients[1]->system(npSysDestroyPlayer, 1), (std::multiset<npPlayerId>{ids[0]}));
    const uint64_t took = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count()) -
                          start;
    EXPECT_GE(took, 1000u); // not before the silence limit of 1.5 s (less the answer's delay)
    clients[0]->kill();
}

namespace {

// The local addresses (IPv4, "a.b.c.d") that a process's TCP listeners and UDP sockets are bound
// to, read from its own descriptors and the kernel's socket tables.
std::vector<std::string> listeningAddresses(pid_t pid) {
    // The process's descriptors tell which sockets are its own, and the kernel's tables tell what
    // those are bound to. The inode number is what links the two.
    std::set<std::string> inodes;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds)) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        // A socket's link reads "socket:[12345]". Dropping eight characters in front and the
        // bracket at the end leaves "12345": 14 - 9 = 5 characters from position 8. A descriptor
        // that closes during the walk gives an error and is skipped.
        if (!error && target.rfind("socket:[", 0) == 0)
            inodes.insert(target.substr(8, target.size() - 9));
    }
    std::vector<std::string> found;
    for (const char* table : {"tcp", "udp"}) {
        // The table is read through the process's own /proc entry, so it is that of the network
        // namespace the process runs in. It lists the sockets of other processes too, hence the
        // check against the inodes.
        std::ifstream in("/proc/" + std::to_string(pid) + "/net/" + table);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            const std::vector<std::string> w = nptest::words(line);
            // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
            if (w.size() < 10 || !inodes.count(w[9]))
                continue;
            // 0A is the kernel's code for a listening TCP socket. UDP has no such state, so every
            // bound UDP socket of the process is counted.
            if (std::string(table) == "tcp" && w[3] != "0A")
                continue; // connected sockets listen nowhere
            const uint32_t a = uint32_t(std::stoul(w[1].substr(0, 8), nullptr, 16));
            found.push_back(std::to_string(a & 0xFF) + "." + std::to_string((a >> 8) & 0xFF) + "." +
                            std::to_string((a >> 16) & 0xFF) + "." + std::to_string(a >> 24));
        }
    }
    return found;
}

} // namespace

TEST_F(NpProcess, EverySocketOfAMachineListensOnTheListenAddressOnly) {
    // Once as set, once by default: the default is this machine's loopback.
    for (const bool byDefault : {false, true}) {
        SCOPED_TRACE(byDefault ? "default" : "set");
        std::vector<std::string> e;
        // In the second round the two address settings are left out, while the enumeration port
        // stays, so the two peers can still find each other.
        for (const std::string& v : env)
            if (!byDefault ||
                (v.rfind("JX_NET_LISTEN=", 0) != 0 && v.rfind("JX_NET_BROADCAST=", 0) != 0))
                e.push_back(v);
        // The peers are made directly and not through start(), which begins with the fixture's
        // full environment and would bring the left-out settings back.
        Peer h(e), c(e);
        ASSERT_EQ(h.result("init -"), npOk);
        ASSERT_EQ(c.result("init -"), npOk);
        // A session whose host may migrate: the joined machine listens too.
        const std::string game = h.host("local", 0, npSessionMigrateHost);
        h.create("Host", npPlayerServer);
        ASSERT_EQ(c.enumerate().count(game), 1u);
        ASSERT_EQ(c.result("join " + game), npOk);
        c.create("c");
        for (Peer* p : {&h, &c}) {
            const std::vector<std::string> bound = listeningAddresses(p->pid());
            EXPECT_FALSE(bound.empty());
            for (const std::string& a : bound)
                EXPECT_EQ(a.rfind("127.", 0), 0u) << a;
        }
        EXPECT_GE(listeningAddresses(h.pid()).size(), 2u); // the game port and enumeration
    }
}

TEST_F(NpProcess, FaultsSetThroughTheEnvironmentReachAChildProcess) {
    host = start();
    instance = host->host("faults");
    hostPlayer = host->create("Host", npPlayerServer);
    // The fault is set for the receiving process alone; the host sends each message once. Ten
    // sends that arrive as 20 therefore show that the child read the setting from its environment.
    auto twice = start({"JX_NET_FAULTS=dup=1000"});
    ASSERT_EQ(twice->enumerate().count(instance), 1u);
    ASSERT_EQ(twice->result("join " + instance), npOk);
    const npPlayerId p = twice->create("p");
    EXPECT_EQ(
        host->result("send " + std::to_string(hostPlayer) + " " + std::to_string(p) + " 10 16 0"),
        npOk);
    const auto got = twice->receive(20, 5000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got.begin()->second.count, 20u);
    EXPECT_FALSE(got.begin()->second.ordered); // 0 0 1 1 2 2 ...
}

TEST_F(NpProcess, ProgramsLaunchedByALobbyMeetInItsSession) {
    // JX_HOME has to be set for this test: the two settings files are written into that directory.
    const std::filesystem::path home(std::getenv("JX_HOME"));
    // One instance is made up here and written into both files. It is how the joining program
    // knows its session without an enumeration.
    const std::string instanceText = [] {
        char t[npGuidTextLength + 1];
        npGuidToText(npNewGuid(), t);
        return std::string(t);
    }();
    const auto writeSettings = [&](const char* file, const char* role, const char* player) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a peer is started that reads it.
        std::ofstream(home / file)
            << "role = " << role << "\nplayer = " << player << "\naddress = 127.0.0.1:" << enumPort
            << "\nmap = level03\nsession.name = lobbied"
            << "\nsession.instance = " << instanceText
            << "\nsession.application = "
               "{A569BB80-575D-11D1-9C11-008048A9B101}\n";
        return "JX_LOBBY_SETTINGS=" + (home / file).string();
    };
    auto hosting = start({writeSettings("host.txt", "host", "Anna")});
    std::vector<std::string> rest;
    EXPECT_EQ(hosting->result("lobby", &rest), npOk);
    // The player name from the file comes back with the result, which shows that the file was read
    // and not just accepted.
    EXPECT_EQ(rest, std::vector<std::string>{"Anna"});
    const npPlayerId anna = hosting->create("Anna", npPlayerServer);
    // Started after the hosting program has made its session, since the joining one looks for that
    // session as soon as it gets "lobby".
    auto joining = start({writeSettings("join.txt", "join", "Bert")});
    EXPECT_EQ(joining->result("lobby", &rest), npOk);
    const npPlayerId bert = joining->create("Bert");
    EXPECT_EQ(hosting->system(npSysCreatePlayer, 1), (std::multiset<npPlayerId>{bert}));
    EXPECT_EQ(
        joining->result("send " + std::to_string(bert) + " " + std::to_string(anna) + " 3 10 0"),
        npOk);
    EXPECT_EQ(hosting->receive(3, 5000).at({bert, anna}).count, 3u);
}

// ---- across network namespaces ----

namespace {

bool run(const std::string& command) {
    // True only when the shell ran and the command ended with status 0. The output is thrown away,
    // because a refused command just means that the test is skipped.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Two network namespaces joined by a veth pair, 10.213.x.1 and 10.213.x.2 on a /24.
class Namespaces {
  public:
    // The process id goes into the names so that test runs side by side do not collide. Process
    // 123456 gives the tag 23456 and the subnet 10.213.207. The interface name then has 11
    // characters at most, within the 15 that Linux allows.
    Namespaces() {
        const std::string tag = std::to_string(::getpid() % 100000);
        a_ = "jxnpa" + tag;
        b_ = "jxnpb" + tag;
        subnet_ = "10.213." + std::to_string(::getpid() % 250 + 1);
        // The chain stops at the first command that fails. Addresses are given after the move,
        // because an interface loses them when it changes its namespace, and "brd +" derives the
        // broadcast address from the /24. Loopback is brought up too, since it is down in a new
        // namespace.
        ok_ = run("ip netns add " + a_) && run("ip netns add " + b_) &&
              run("ip link add " + a_ + "v type veth peer name " + b_ + "v") &&
              run("ip link set " + a_ + "v netns " + a_) &&
              run("ip link set " + b_ + "v netns " + b_) &&
              run("ip -n " + a_ + " addr add " + subnet_ + ".1/24 brd + dev " + a_ + "v") &&
              run("ip -n " + b_ + " addr add " + subnet_ + ".2/24 brd + dev " + b_ + "v") &&
              run("ip -n " + a_ + " link set " + a_ + "v up") &&
              run("ip -n " + b_ + " link set " + b_ + "v up") &&
              run("ip -n " + a_ + " link set lo up") && run("ip -n " + b_ + " link set lo up");
    }
    // Both deletions are tried even when the constructor got only part of the way. Deleting a
    // namespace removes the veth end inside it, and the other end goes with it.
    ~Namespaces() {
        run("ip netns del " + a_);
        run("ip netns del " + b_);
    }
    bool ok() const { return ok_; }
    std::vector<std::string> in(bool first) const {
        return {"ip", "netns", "exec", first ? a_ : b_};
    }
    std::string address(bool first) const { return subnet_ + (first ? ".1" : ".2"); }
    std::string broadcast() const { return subnet_ + ".255"; }

  private:
    std::string a_, b_, subnet_;
    bool ok_ = false;
};

} // namespace

TEST_F(NpProcess, EnumerationAndJoinWorkBetweenTwoNetworkNamespaces) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "network namespaces need root";
    // Declared before the peers, so it is destroyed after them: the processes inside have ended by
    // the time the namespaces are deleted.
    Namespaces ns;
    if (!ns.ok())
        GTEST_SKIP() << "network namespaces cannot be made here";
    // Each machine listens on its own address; the broadcast follows from it (the veth's
    // subnet).
    const auto inNamespace = [&](bool first) {
        std::vector<std::string> e;
        for (const std::string& v : env)
            if (v.rfind("JX_NET_LISTEN=", 0) != 0 && v.rfind("JX_NET_BROADCAST=", 0) != 0)
                e.push_back(v);
        e.push_back("JX_NET_LISTEN=" + ns.address(first));
        return e;
    };
    // The prefix starts the program inside its namespace. The enumeration port was found outside,
    // but a new namespace has port numbers of its own, so nothing there can hold it.
    Peer hostPeer(inNamespace(true), ns.in(true));
    ASSERT_EQ(hostPeer.result("init -"), npOk);
    const std::string game = hostPeer.host("veth");
    const npPlayerId h = hostPeer.create("Host", npPlayerServer);

    // First by broadcast on the veth's subnet, then by asking the host's address. Each round has a
    // new client, and the same host takes the second one in after the first has gone.
    for (const std::string& address :
         {std::string("-"), ns.address(true) + ":" + std::to_string(enumPort)}) {
        SCOPED_TRACE(address);
        Peer client(inNamespace(false), ns.in(false));
        ASSERT_EQ(client.result("init " + address), npOk);
        ASSERT_EQ(client.enumerate().count(game), 1u);
        ASSERT_EQ(client.result("join " + game), npOk);
        const npPlayerId p = client.create("remote");
        EXPECT_EQ(
            client.result("send " + std::to_string(p) + " " + std::to_string(h) + " 50 200 0"),
            npOk);
        const auto got = hostPeer.receive(50, 5000);
        // Keyed by this round's player id, so messages left over from the first round's client
        // could not pass for those of the second.
        ASSERT_EQ(got.count({p, h}), 1u);
        EXPECT_EQ(got.at({p, h}).count, 50u);
        EXPECT_TRUE(got.at({p, h}).ordered);
    }
}
