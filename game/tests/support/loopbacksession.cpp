#include "tests/support/loopbacksession.h"

#include "netsystem.h"
#include "nptestsupport.h"

#include <chrono>
#include <thread>

namespace jxtest {

namespace {

bool chooseTcp(netCSystem& s) {
    if (!s.create(8) || s.enumerateConnections() != npOk)
        return false;
    for (int i = 0; i < s.getNumConnections(); ++i)
        if (s.getConnectionInfo(i)->getGuid() == npProviderTcpIp)
            s.setCurrentConnection(i);
    s.setInternetParams("");
    return true;
}

} // namespace

loopbackNetwork::loopbackNetwork() : saved(npGetConfig()) {
    npConfig config = nptest::loopbackConfig();
    // The game's tests check what the machines agree on, not when a silent one is dropped; a
    // process of a loaded test run can stall longer than the stand-in's own tests allow.
    config.silenceTimeoutMs = 15000;
    config.connectTimeoutMs = 10000;
    npSetConfig(config);
}

loopbackNetwork::~loopbackNetwork() {
    npSetConfig(saved);
}

bool hostLoopbackSession(netCSystem& s, const char* sessionName) {
    netCSession settings(npGuid(), sessionName);
    return chooseTcp(s) && s.createInterface() == npOk && s.hostSession("Host", &settings) == npOk;
}

bool joinLoopbackSession(netCSystem& s, const char* playerName) {
    return chooseTcp(s) && s.enumerateSessions() == npOk && s.getNumSessions() == 1 &&
           s.joinSession(s.getSessionInfo(0)->getGuid(), playerName) == npOk;
}

bool joinLoopbackSessionWithin(netCSystem& s, const char* playerName, int seconds) {
    if (!chooseTcp(s))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (s.enumerateSessions() == npOk && s.getNumSessions() == 1)
            return s.joinSession(s.getSessionInfo(0)->getGuid(), playerName) == npOk;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace jxtest
