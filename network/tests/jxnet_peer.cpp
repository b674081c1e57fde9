// A machine of the networking library driven line by line on its standard input, so that tests
// and the benchmark can run games across processes (the library's statics are per process).
// Every answer ends with the line "done". Commands:
//   init [address]            create the system, select internet TCP/IP, make the interface
//   version <major> <minor>   the protocol version this machine speaks
//   resend <ms>               the resend timeout
//   host <player> <game> [map] host a session              -> result <r> <instance>
//   enum                      list sessions                 -> session <instance> <name> ...
//   join <instance> <player>  join a listed session         -> result <r>
//   players                   -> player <id> <number> <colour> <human> <ready> <name>
//   waitplayers <n> <ms>      wait until n players are listed -> players <count>
//   lock                      lock the hosted session and tell the network
//   setup <map> <credits>     host: send the set-up and wait for every acknowledgement
//   waitsetup                 client: wait for the host's set-up -> setup <map> <credits> <updated>
//   updated                   -> updated <0|1> (read twice: the second is 0)
//   cpu <name>                a computer player on this machine
//   newid                     host: NEWID and wait for every acknowledgement; client: wait for
//                             NEWID                         -> result <r> gotstart <0|1>
//   amhost                    -> amhost <0|1>
//   lobbycheck                -> result <r> lobby <0|1>
//   lobbyhost | lobbyjoin     -> result <r> <instance>
//   ping <limit>              blocking ping to everybody    -> ping <ms taken> <average> ...
//   menuping <limit>          step until it reports         -> menuping <calls> <true results>
//   chat <mask> <text>        send a chat line
//   getchat <size> <ms>       wait for a line               -> chat <text>
//   sendfile <id> <size>      send a made-up file of size bytes
//   file <id> <ms>            wait for it to complete       -> file <id> <size> <complete> <ok>
//   game <frames> <orders> <frameMs> <progress file> <slot> <slots> [dumpfile]
//                             run the lock-step loop (the dump file gets a line "frame owner
//                             length counter" per order executed) -> game executed <n> late <n>
//                                                              ahead <n> digest <hex>, the
//                             percentiles of arrival latency in us (with JXNET_PEER_LATENCY),
//                             CPU and wall time of the loop in us
//   stats                     -> stats <sent> <received> <completions> <failures>
//   quit
// With JXNET_PEER_LOG set, the library's log lines go to standard error.
#include "neterror.h"
#include "netsystem.h"
#include "npconfig.h"
#include "npguid.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::unique_ptr<netCSystem> g_system;

// With JXNET_PEER_LATENCY set: when each game-data message of another machine arrived, by
// (owner, counter), read from the library's "RECEIVED GDATA" lines.
std::mutex g_arrivalLock;
std::map<std::pair<uint32_t, int>, int64_t> g_arrivals;

void say(const std::string& line) {
    std::cout << line << "\n";
}

std::string guidText(const npGuid& g) {
    char t[npGuidTextLength + 1];
    npGuidToText(g, t);
    return t;
}

int64_t nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string fileBytes(int id, int size) {
    std::string s(size_t(size), 0);
    for (int i = 0; i < size; ++i)
        s[size_t(i)] = char((i * 7 + id * 13 + i / 251) & 0xFF);
    return s;
}

bool g_latency = false;

// With JXNET_PEER_LOG set, the library's lines but the game data's go to standard error.
bool g_logToStandardError = false;

void noteArrival(const char* text) {
    const char* const title = "RECEIVED GDATA :";
    if (std::strncmp(text, title, std::strlen(title)) != 0) {
        if (g_logToStandardError && std::strncmp(text, "SENDING GDATA", 13) != 0)
            std::fprintf(stderr, "jxnet_peer %d: %s\n", int(::getpid()), text);
        return;
    }
    if (!g_latency)
        return;
    const int64_t now = nowUs();
    uint8_t bytes[32] = {};
    const char* p = text + std::strlen(title);
    for (int i = 0; i < 32; ++i) {
        unsigned v = 0;
        int used = 0;
        if (std::sscanf(p, " %2x%n", &v, &used) != 1)
            return;
        bytes[i] = uint8_t(v);
        p += used;
    }
    int16_t counter = 0;
    uint32_t owner = 0;
    std::memcpy(&counter, bytes + 14, 2);
    std::memcpy(&owner, bytes + 24, 4);
    std::lock_guard<std::mutex> lock(g_arrivalLock);
    g_arrivals[{owner, counter}] = now;
}

void cmdInit(std::istringstream& in) {
    std::string address;
    in >> address;
    g_system = std::make_unique<netCSystem>();
    if (!g_system->create(8)) {
        say("result -1");
        return;
    }
    g_system->enumerateConnections();
    int tcp = -1;
    for (int i = 0; i < g_system->getNumConnections(); ++i)
        if (g_system->getConnectionInfo(i)->getGuid() == npProviderTcpIp)
            tcp = i;
    g_system->setCurrentConnection(tcp);
    g_system->setInternetParams(address == "-" ? "" : address.c_str());
    say("result " + std::to_string(g_system->createInterface()));
}

void listPlayers() {
    for (int i = 0; i < g_system->getNumPlayers(); ++i) {
        const netCPlayer* p = g_system->getPlayer(i);
        if (!p)
            continue;
        say("player " + std::to_string(p->getId()) + " " + std::to_string(p->getNumber()) + " " +
            std::to_string(p->getColour()) + " " + std::to_string(p->isHuman()) + " " +
            std::to_string(p->isReady()) + " " + p->getName());
    }
}

void cmdGetChat(std::istringstream& in) {
    int size = 64, ms = 3000;
    in >> size >> ms;
    std::vector<char> buffer(size_t(std::max(size, 1)));
    const int64_t deadline = nowUs() + int64_t(ms) * 1000;
    while (nowUs() < deadline) {
        if (g_system->getChatMessage(buffer.data(), size)) {
            say(std::string("chat ") + buffer.data());
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void cmdFile(std::istringstream& in) {
    int id = 0, ms = 5000;
    in >> id >> ms;
    const int64_t deadline = nowUs() + int64_t(ms) * 1000;
    for (;;) {
        const int at = g_system->findFile(id);
        netCFileBuffer* f = at >= 0 ? g_system->getFile(at, false) : nullptr;
        if ((f && f->isComplete()) || nowUs() >= deadline) {
            if (!f) {
                say("file " + std::to_string(id) + " none");
                return;
            }
            const std::string want = fileBytes(id, f->getSize());
            const bool ok =
                f->isComplete() && std::memcmp(f->getData(), want.data(), want.size()) == 0;
            say("file " + std::to_string(id) + " " + std::to_string(f->getSize()) + " " +
                std::to_string(f->isComplete()) + " " + std::to_string(ok));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// FNV-1a, 64 bits.
void mix(uint64_t& h, const void* bytes, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}

// The lock-step loop of the game: orders made in a frame's update are due six frames later;
// the frame waits for the others (endSync), announces itself (beginSync) and executes what is
// due, per player number.
void cmdGame(std::istringstream& in) {
    int frames = 0, orders = 0, frameMs = 0, slot = 0, slots = 1;
    std::string progressPath, dumpPath;
    in >> frames >> orders >> frameMs >> progressPath >> slot >> slots >> dumpPath;
    const int fd = ::open(progressPath.c_str(), O_RDWR);
    void* map = fd >= 0
                    ? ::mmap(nullptr, size_t(slots) * 8, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                    : MAP_FAILED;
    if (fd >= 0)
        ::close(fd);
    if (map == MAP_FAILED) {
        say("game failed");
        return;
    }
    auto* progress = static_cast<std::atomic<int64_t>*>(map);
    FILE* dump = dumpPath.empty() ? nullptr : std::fopen(dumpPath.c_str(), "w");

    netCPlayer* me = g_system->getMyPlayer();
    const int number = me ? me->getNumber() : 0;
    int16_t counter = 0;
    uint64_t digest = 1469598103934665603ull;
    int executed = 0, late = 0, ahead = 0;
    std::vector<int64_t> latencies;
    struct rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    const int64_t started = nowUs();

    g_system->beginSync();
    for (int f = 1; f <= frames; ++f) {
        const int64_t frameStart = nowUs();
        // Update: this frame's orders.
        for (int k = 0; k < orders && f + 6 <= frames; ++k) {
            uint8_t order[24] = {};
            order[0] = uint8_t(1 + k % 31);
            const int64_t sent = nowUs();
            std::memcpy(order + 4, &f, 4);
            std::memcpy(order + 8, &k, 4);
            std::memcpy(order + 12, &sent, 8);
            uint8_t message[64];
            const uint32_t length =
                netBuildGameData(message, sizeof message, counter++, int64_t(f) + 6,
                                 uint32_t(number), order, sizeof order);
            g_system->sendGameData(message, int(length), true);
        }
        while (!g_system->endSync()) {
            if (g_system->dplayFail()) {
                say("game lost at " + std::to_string(f));
                return;
            }
        }
        // Every other machine must have announced at least the frame three before this one.
        int64_t slowest = INT64_MAX;
        for (int s = 0; s < slots; ++s)
            if (s != slot)
                slowest = std::min<int64_t>(slowest, progress[s].load());
        if (slots > 1)
            ahead = std::max<int>(ahead, int((f - 1) - slowest));
        progress[slot].store(f);
        g_system->beginSync();
        for (int i = 0; i < g_system->getNumPlayers(); ++i) {
            const netCPlayer* p = g_system->getPlayer(i);
            if (!p)
                continue;
            const int key = p->getNumber();
            uint8_t buffer[128];
            bool isLate = false;
            int n;
            while ((n = g_system->getGameData(buffer, sizeof buffer, f, isLate, 1, key)) != 0) {
                ++executed;
                late += isLate ? 1 : 0;
                const int length = n < 0 ? -n : n;
                mix(digest, &f, sizeof f);
                mix(digest, &key, sizeof key);
                mix(digest, buffer + 12, 4);  // length and counter
                mix(digest, buffer + 16, 16); // due frame and owner
                mix(digest, buffer + 32, 12); // the order but its send time
                if (dump) {
                    int16_t c = 0;
                    std::memcpy(&c, buffer + 14, 2);
                    std::fprintf(dump, "%d %d %d %d\n", f, key, length, int(c));
                }
                if (length >= 52 && key != number) {
                    int64_t sent = 0;
                    int16_t c = 0;
                    std::memcpy(&sent, buffer + 44, 8);
                    std::memcpy(&c, buffer + 14, 2);
                    std::lock_guard<std::mutex> lock(g_arrivalLock);
                    const auto at = g_arrivals.find({uint32_t(key), c});
                    if (at != g_arrivals.end())
                        latencies.push_back(at->second - sent);
                }
            }
        }
        const int64_t spent = nowUs() - frameStart;
        if (frameMs > 0 && spent < int64_t(frameMs) * 1000)
            std::this_thread::sleep_for(std::chrono::microseconds(int64_t(frameMs) * 1000 - spent));
        g_system->setLastFrameTime((nowUs() - frameStart) / 1000);
    }
    // Let the others finish their last waits before this machine stops answering.
    progress[slot].store(frames + 1000);
    for (int s = 0; s < slots; ++s)
        while (progress[s].load() < frames + 1000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (dump)
        std::fclose(dump);
    struct rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    const int64_t cpuUs = (after.ru_utime.tv_sec - before.ru_utime.tv_sec) * 1000000 +
                          (after.ru_utime.tv_usec - before.ru_utime.tv_usec) +
                          (after.ru_stime.tv_sec - before.ru_stime.tv_sec) * 1000000 +
                          (after.ru_stime.tv_usec - before.ru_stime.tv_usec);
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double q) {
        return latencies.empty() ? 0 : latencies[size_t(q * double(latencies.size() - 1))];
    };
    char text[256];
    std::snprintf(text, sizeof text,
                  "game executed %d late %d ahead %d digest %016" PRIx64 " p50 %" PRId64
                  " p90 %" PRId64 " p99 %" PRId64 " max %" PRId64 " cpu %" PRId64 " wall %" PRId64,
                  executed, late, ahead, digest, pct(0.5), pct(0.9), pct(0.99), pct(1.0), cpuUs,
                  nowUs() - started);
    say(text);
    ::munmap(map, size_t(slots) * 8);
}

} // namespace

void reportToStandardError(const char* text) {
    std::fprintf(stderr, "jxnet_peer %d: %s\n", int(::getpid()), text);
}

int main() {
    // What the network refuses or drops shows in the test's output.
    npSetMessageSink(&reportToStandardError);
    g_latency = std::getenv("JXNET_PEER_LATENCY") != nullptr;
    g_logToStandardError = std::getenv("JXNET_PEER_LOG") != nullptr;
    if (g_latency || g_logToStandardError) {
        netCSystem::enableLog();
        netCError::setErrorLevel(0);
        netCError::setErrorCallback(&noteArrival);
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "quit")
            break;
        if (command == "init") {
            cmdInit(in);
        } else if (!g_system) {
            say("error not initialised");
        } else if (command == "version") {
            int major = 0, minor = 0;
            in >> major >> minor;
            netCSystem::setVersion(netCVersion(major, minor));
        } else if (command == "resend") {
            int64_t ms = 2000;
            in >> ms;
            g_system->changeResendTimeOut(ms);
        } else if (command == "host") {
            std::string player, game, map;
            in >> player >> game >> map;
            netCSession settings(npGuid(), game.c_str());
            settings.setMapName(map.c_str());
            const npResult r = g_system->hostSession(player.c_str(), &settings);
            say("result " + std::to_string(r) + " " + guidText(g_system->getCurrentSession()));
        } else if (command == "enum") {
            const npResult r = g_system->enumerateSessions();
            for (int i = 0; i < g_system->getNumSessions(); ++i) {
                netCSession* s = g_system->getSessionInfo(i);
                say("session " + guidText(s->getGuid()) + " " + s->getGameName() + " " +
                    std::to_string(s->isLocked()));
            }
            say("result " + std::to_string(r));
        } else if (command == "join") {
            std::string instance, player;
            in >> instance >> player;
            npGuid g;
            npGuidFromText(instance.c_str(), g);
            say("result " + std::to_string(g_system->joinSession(g, player.c_str())));
        } else if (command == "players") {
            listPlayers();
        } else if (command == "waitplayers") {
            int n = 0, ms = 5000;
            in >> n >> ms;
            const int64_t deadline = nowUs() + int64_t(ms) * 1000;
            while (g_system->getNumPlayers() < n && nowUs() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            say("players " + std::to_string(g_system->getNumPlayers()));
        } else if (command == "lock") {
            if (netCSession* s = g_system->getSessionInfo(g_system->getCurrentSession()))
                s->lock();
            say("result " + std::to_string(g_system->updateHostedSession()));
        } else if (command == "setup") {
            std::string map;
            int credits = 0;
            in >> map >> credits;
            if (netCSession* s = g_system->getSessionInfo(g_system->getCurrentSession())) {
                s->setMapName(map.c_str());
                s->setStartCredits(uint16_t(credits));
            }
            say("result " + std::to_string(g_system->sendGameSetupInfo(true)));
        } else if (command == "waitsetup") {
            const npResult r = g_system->sendGameSetupInfo(true);
            netCSession* s = g_system->getSessionInfo(g_system->getCurrentSession());
            say("result " + std::to_string(r));
            if (s)
                say(std::string("setup ") + s->getMapName() + " " +
                    std::to_string(s->getStartCredits()));
        } else if (command == "updated") {
            netCSession* s = g_system->getSessionInfo(g_system->getCurrentSession());
            say("updated " + std::to_string(s && s->isUpdated()));
        } else if (command == "cpu") {
            std::string name;
            in >> name;
            char unique[64];
            g_system->makeUniqueName(name.c_str(), unique, sizeof unique);
            say("result " +
                std::to_string(g_system->createPlayer(g_system->getCurrentSession(), unique)));
        } else if (command == "newid") {
            const npResult r = g_system->sendPlayerInfo(true);
            say("result " + std::to_string(r) + " gotstart " +
                std::to_string(g_system->gotStart()));
        } else if (command == "amhost") {
            say("amhost " + std::to_string(g_system->amIHost()));
        } else if (command == "gotstart") {
            say("gotstart " + std::to_string(g_system->gotStart()));
        } else if (command == "ready") {
            int ready = 1;
            in >> ready;
            say("result " + std::to_string(g_system->sendPlayerReady(ready != 0)));
        } else if (command == "allready") {
            say("allready " + std::to_string(g_system->allPlayersReady()) + " " +
                std::to_string(g_system->allPlayersReadyExceptMe()));
        } else if (command == "lobbycheck") {
            const npResult r = g_system->checkLobbyLaunch();
            say("result " + std::to_string(r) + " lobby " +
                std::to_string(netCSystem::isLobbyLaunch()));
        } else if (command == "lobbyhost" || command == "lobbyjoin") {
            const npResult r = command == "lobbyhost" ? g_system->hostLobbySession()
                                                      : g_system->joinLobbySession();
            say("result " + std::to_string(r) + " " + guidText(g_system->getCurrentSession()));
        } else if (command == "ping") {
            int64_t limit = 2000;
            in >> limit;
            g_system->setPingLimit(limit);
            const int64_t t = nowUs();
            g_system->ping(0);
            std::string text = "ping " + std::to_string((nowUs() - t) / 1000);
            for (int i = 0; i < g_system->getNumPlayers(); ++i)
                if (!g_system->isPlayerMe(g_system->getPlayer(i)))
                    text += " " + std::to_string(g_system->getPlayer(i)->getStoredAveragePing());
            say(text);
        } else if (command == "menuping") {
            int64_t limit = 2000;
            in >> limit;
            g_system->setPingLimit(limit);
            g_system->resetMenuPing();
            int64_t results[16] = {};
            int calls = 0, reports = 0;
            // Twenty rounds' worth of calls: ten rounds report once, then it starts over.
            const int64_t deadline = nowUs() + limit * 25 * 1000;
            while (reports < 2 && nowUs() < deadline) {
                ++calls;
                if (g_system->updateMenuPing(results))
                    ++reports;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            say("menuping " + std::to_string(calls) + " " + std::to_string(reports));
        } else if (command == "chat") {
            int mask = 255;
            std::string text;
            in >> mask;
            std::getline(in, text);
            netChatText chat{};
            chat.mask = uint8_t(mask);
            std::snprintf(chat.text, sizeof chat.text, "%s", text.empty() ? "" : text.c_str() + 1);
            say("result " + std::to_string(g_system->sendChatMessage(chat)));
        } else if (command == "getchat") {
            cmdGetChat(in);
        } else if (command == "sendfile") {
            int id = 0, size = 0;
            in >> id >> size;
            const std::string bytes = fileBytes(id, size);
            netCFileBuffer buffer(id, "made-up", size);
            if (size > 0)
                buffer.loadMemory(id, "made-up", bytes.data(), size);
            say("result " + std::to_string(g_system->sendFile(&buffer)));
        } else if (command == "file") {
            cmdFile(in);
        } else if (command == "game") {
            cmdGame(in);
        } else if (command == "stats") {
            netStats s;
            g_system->getStats(s);
            say("stats " + std::to_string(s.sent) + " " + std::to_string(s.received) + " " +
                std::to_string(s.completions) + " " + std::to_string(s.failures));
        } else {
            say("error unknown command " + command);
        }
        say("done");
        std::cout.flush();
    }
    g_system.reset();
    return 0;
}
