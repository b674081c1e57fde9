// Two machines of one network game on the loopback, each a process of its own (the networking
// library's and the world's statics are per process): the test's process hosts, a child forked
// from it joins. Each machine plays the same frames and records a line per frame; the test
// compares the two records.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class netCSystem;

namespace jxtest {

// The host opens the session and waits for the other machine, the other joins it; then the host
// numbers the players, which starts the game on the joined machine, and the game runs (its clock
// steps by the frame time the machines agree). Within the seconds; empty, or why it failed.
std::string startLoopbackGame(netCSystem& net, bool host, const char* sessionName, int seconds);

// The session's player numbers in increasing order: the order both machines make things in.
std::vector<int32_t> sessionPlayerNumbers(netCSystem& net);

// This machine's player number and the other machine's; this machine's player becomes the local
// one and each of the two slots gets a playing player (kind 1) when it has none. Empty, or why
// not.
std::string seatTwoPlayers(netCSystem& net, int32_t& me, int32_t& other);

// The wait for the first frame's synchronisation; empty, or why it failed.
std::string firstLoopbackFrame(netCSystem& net);

// The end of a frame as the game runs it: the clock steps, the machines synchronise, the order
// messages due are carried out. Empty, or why it failed.
std::string endLoopbackFrame(netCSystem& net);

struct loopbackRecords {
    // Why the host's play failed (empty when it did not).
    std::string hostFault;
    // Each machine's lines, one per line; the joined machine's starts with "fault ..." when its
    // play failed.
    std::string host;
    std::string joined;
    // The host's lines as they were recorded.
    std::vector<std::string> hostLines;
    // The joined machine's process handed over all its lines and ended well.
    bool joinedEnded = false;
};

// Plays a network game on two machines: play(host, lines) runs here as the host and in a child
// process as the joined machine, which never outlives childSeconds. The network is the test's
// loopback for the run; afterwards the game is no network game and in the state it was.
loopbackRecords playOnTwoMachines(
    const std::function<std::string(bool host, std::vector<std::string>& lines)>& play,
    unsigned childSeconds);

} // namespace jxtest
