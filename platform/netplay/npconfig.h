// Settings of the network stand-in and its diagnostics sink.
//
// Every interface takes the process's settings when it is made: the defaults below, changed
// by the environment (read once, at the first use) and by npSetConfig. The environment lets a
// test steer child processes:
//   JX_NET_LISTEN        the one address every socket of the session listens on: the host's
//                        game port and enumeration answers, a joined machine's port for a new
//                        host (default 127.0.0.1, this machine only; 0.0.0.0 is every
//                        interface, a LAN game names that machine's LAN address or 0.0.0.0)
//   JX_NET_GAME_PORT     TCP port it listens on (default 47650; 0 takes any free port)
//   JX_NET_ENUM_PORT     UDP port on which hosts answer enumeration (default 47650)
//   JX_NET_BROADCAST     where an enumeration without address is sent (default: the broadcast
//                        address of the listen address's network, 255.255.255.255 for 0.0.0.0)
//   JX_NET_ENUM_MS       length of an enumeration given no time-out (1000)
//   JX_NET_CONNECT_MS    longest wait for a host to answer a join or a request (5000)
//   JX_NET_HEARTBEAT_MS  a connection with nothing to send sends a heartbeat this often (1000)
//   JX_NET_SILENCE_MS    a connection silent this long is dropped (10000); a player whose sync
//                        is overdue this long is lost too
//   JX_NET_FILES_MB      received files not yet complete hold at most this many megabytes
//                        together; offers beyond it are refused (16)
//   JX_NET_FAULTS        test faults on received application messages, for example
//                        "loss=50,dup=10,reorder=100,corrupt=5,delay=20,seed=7" (per mille, ms)
#pragma once

#include <cstdint>
#include <string>

// Faults done to the application messages an interface receives, so that tests can exercise
// resends and waits. Each rate is in per mille; delay holds every message that long.
struct npFaults {
    uint32_t lossPerMille = 0;      // the message vanishes
    uint32_t duplicatePerMille = 0; // it arrives twice
    uint32_t reorderPerMille = 0;   // it is overtaken by the next one
    uint32_t corruptPerMille = 0;   // one bit of it flips
    uint32_t delayMs = 0;
    uint32_t seed = 1;

    bool any() const {
        return lossPerMille || duplicatePerMille || reorderPerMille || corruptPerMille || delayMs;
    }
};

// Reads the form of JX_NET_FAULTS. False (and faults unchanged) for anything else.
bool npParseFaults(const char* text, npFaults& faults);

struct npConfig {
    std::string listenAddress = "127.0.0.1";
    uint16_t gamePort = 47650;
    uint16_t enumPort = 47650;
    // Empty: the broadcast address of the listen address's network (npBroadcastFor).
    std::string broadcastAddress;
    uint32_t enumTimeoutMs = 1000;
    uint32_t connectTimeoutMs = 5000;
    uint32_t heartbeatMs = 1000;
    uint32_t silenceTimeoutMs = 10000;
    // Read by the networking library: the bytes that incomplete received files may take.
    uint32_t fileLimitBytes = 16u << 20;
    npFaults faults;
};

npConfig npGetConfig();
void npSetConfig(const npConfig& config);

// Receives one line of text for each thing the stand-in refuses or drops (a malformed frame, a
// peer that claimed another sender, a bad settings file, ...). Null to stop. Called from the
// network threads as well as the caller's.
using npMessageSink = void (*)(const char* text);
void npSetMessageSink(npMessageSink sink);
// Formats a line for the sink (nothing when none is set).
void npReport(const char* format, ...) __attribute__((format(printf, 1, 2)));
