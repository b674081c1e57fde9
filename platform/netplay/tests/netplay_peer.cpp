// A machine of the network stand-in driven line by line on its standard input, so that tests
// can run sessions across processes (and network namespaces). Every command's answer ends with
// the line "done". Commands:
//   init <address|->                 initialise TCP/IP ("-": search the local network)
//   host <name> <max> <flags> [app]  open a session            -> ok <instance>
//   enum [app]                       enumerate                  -> session <instance> <name> ...
//   join <instance>                  join an enumerated session
//   create <name> <flags>            create a player            -> player <id>
//   destroy <id>                     destroy a player
//   send <from> <to> <count> <size> <async>   numbered messages (see recv)
//   recv <count> <ms>                receive until count application messages came or ms passed
//                                    -> per sender: from <id> to <id> n <n> order <0|1> intact
//                                    <0|1>
//   sys <type> <count> <ms>          wait for count system messages of a type (1 create,
//                                    2 destroy, 3 lost, 4 description, 5 send complete)
//                                    -> sys <type> <player or result> ...
//   players                          -> players <id>:<flags> ...
//   lobby                            connect as the lobby settings say, replacing the interface
//   quit
#include "nplobby.h"
#include "npsocket.h"
#include "nptestsupport.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace nptest;

namespace {

std::unique_ptr<Machine> g_machine = std::make_unique<Machine>();
// System messages that came while waiting for something else, kept for "sys".
std::vector<Received> g_pendingSystem;

void say(const std::string& line) {
    std::cout << line << "\n";
}

std::string guidText(const npGuid& g) {
    char t[npGuidTextLength + 1];
    npGuidToText(g, t);
    return t;
}

npGuid appOf(std::istringstream& in) {
    std::string text;
    npGuid g = kApp;
    if (in >> text)
        npGuidFromText(text.c_str(), g);
    return g;
}

// Payload of message `seq` of `size` bytes: the number, then bytes derived from it.
std::vector<uint8_t> payload(uint32_t seq, uint32_t size) {
    std::vector<uint8_t> p(std::max<uint32_t>(size, 4));
    std::memcpy(p.data(), &seq, 4);
    for (size_t i = 4; i < p.size(); ++i)
        p[i] = uint8_t(seq * 31 + i);
    return p;
}

struct Stream {
    uint32_t count = 0;
    uint32_t next = 0;
    bool ordered = true;
    bool intact = true;
};

void receiveMessages(uint32_t want, int ms) {
    std::map<std::pair<npPlayerId, npPlayerId>, Stream> streams;
    uint32_t got = 0;
    const uint64_t deadline = npNowMs() + uint64_t(ms);
    Received r;
    while (got < want && npNowMs() < deadline) {
        if (!g_machine->next(r, int(deadline - npNowMs())))
            break;
        if (r.from == 0) {
            g_pendingSystem.push_back(r);
            continue;
        }
        ++got;
        Stream& s = streams[{r.from, r.to}];
        uint32_t seq = 0;
        if (r.bytes.size() >= 4)
            std::memcpy(&seq, r.bytes.data(), 4);
        s.ordered = s.ordered && seq == s.next;
        s.intact = s.intact && r.bytes == payload(seq, uint32_t(r.bytes.size()));
        s.next = seq + 1;
        ++s.count;
    }
    for (const auto& [key, s] : streams)
        say("from " + std::to_string(key.first) + " to " + std::to_string(key.second) + " n " +
            std::to_string(s.count) + " order " + std::to_string(s.ordered) + " intact " +
            std::to_string(s.intact));
}

void systemMessages(uint32_t type, uint32_t want, int ms) {
    uint32_t seen = 0;
    const auto report = [&](const Received& r) {
        std::string detail;
        if (type == npSysCreatePlayer || type == npSysDestroyPlayer)
            detail = std::to_string(r.as<npSysPlayerMessage>().player);
        else if (type == npSysSendComplete)
            detail = std::to_string(r.as<npSysSendCompleteMessage>().result);
        say("sys " + std::to_string(type) + " " + detail);
        ++seen;
    };
    for (auto it = g_pendingSystem.begin(); it != g_pendingSystem.end() && seen < want;) {
        if (it->systemType() == type) {
            report(*it);
            it = g_pendingSystem.erase(it);
        } else {
            ++it;
        }
    }
    const uint64_t deadline = npNowMs() + uint64_t(ms);
    Received r;
    while (seen < want && npNowMs() < deadline && g_machine->next(r, int(deadline - npNowMs()))) {
        if (r.systemType() == type)
            report(r);
        else if (r.from == 0)
            g_pendingSystem.push_back(r);
    }
}

void run(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "init") {
        std::string address;
        in >> address;
        g_machine = std::make_unique<Machine>(address == "-" ? "" : address.c_str());
        say("result " + std::to_string(g_machine->initResult));
    } else if (command == "host") {
        std::string name;
        uint32_t max = 0, flags = 0;
        in >> name >> max >> flags;
        const npResult r = g_machine->host(sessionDesc(name.c_str(), max, flags, appOf(in)));
        npSessionDesc d;
        g_machine->iface->getSessionDesc(d);
        say("result " + std::to_string(r) + " " + guidText(d.instance));
    } else if (command == "enum") {
        const npGuid app = appOf(in);
        for (const npSessionDesc& d : g_machine->enumerate(app))
            say("session " + guidText(d.instance) + " " + d.name + " " +
                std::to_string(d.maxPlayers) + " " + std::to_string(d.currentPlayers));
        say("result " + std::to_string(g_machine->enumResult));
    } else if (command == "join") {
        std::string text;
        in >> text;
        npGuid instance;
        npGuidFromText(text.c_str(), instance);
        say("result " + std::to_string(g_machine->join(instance)));
    } else if (command == "create") {
        std::string name;
        uint32_t flags = 0;
        in >> name >> flags;
        const npPlayerId id = g_machine->create(name.c_str(), flags);
        say("result " + std::to_string(g_machine->createResult) + " " + std::to_string(id));
    } else if (command == "destroy") {
        npPlayerId id = 0;
        in >> id;
        say("result " + std::to_string(g_machine->iface->destroyPlayer(id)));
    } else if (command == "send") {
        npPlayerId from = 0, to = 0;
        uint32_t count = 0, size = 0, async = 0;
        in >> from >> to >> count >> size >> async;
        npResult last = npOk;
        for (uint32_t i = 0; i < count; ++i) {
            const std::vector<uint8_t> p = payload(i, size);
            last = g_machine->iface->send(from, to, async ? npSendAsync : npSendGuaranteed,
                                          p.data(), uint32_t(p.size()));
            if (last != npOk && last != npPending)
                break;
        }
        say("result " + std::to_string(last));
    } else if (command == "recv") {
        uint32_t count = 0;
        int ms = 0;
        in >> count >> ms;
        receiveMessages(count, ms);
    } else if (command == "sys") {
        uint32_t type = 0, count = 0;
        int ms = 0;
        in >> type >> count >> ms;
        systemMessages(type, count, ms);
    } else if (command == "players") {
        std::string list = "players";
        g_machine->iface->enumPlayers(
            nullptr,
            [](npPlayerId id, const char*, uint32_t flags, void* ctx) {
                std::string& out = *static_cast<std::string*>(ctx);
                out += ' ';
                out += std::to_string(id);
                out += ':';
                out += std::to_string(flags);
                return true;
            },
            &list);
        say(list);
    } else if (command == "lobby") {
        npLobby lobby;
        std::unique_ptr<npInterface> iface;
        const npResult r = lobby.connect(iface);
        if (r == npOk) {
            g_machine = std::make_unique<Machine>();
            g_machine->iface = std::move(iface);
        }
        npConnectionSettings s;
        uint32_t size = sizeof s;
        lobby.getConnectionSettings(&s, size);
        say("result " + std::to_string(r) + " " + s.playerName);
    } else if (command == "quit") {
        g_machine.reset();
        say("done");
        std::exit(0);
    } else {
        say("unknown command");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::puts("netplay_peer: a network machine driven by commands on standard input "
                  "(see the source); each answer ends with \"done\".");
        return 0;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        run(line);
        say("done");
        std::cout.flush();
    }
    g_machine.reset();
    return 0;
}
