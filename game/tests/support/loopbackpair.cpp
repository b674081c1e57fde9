/*
 * Runs one play function as both sides of a network game, the host in this process and the guest
 * in a forked child, whose lines come back through a pipe. Inside a play the session is started
 * first, then the two players are seated, which needs both of them in the session, and then the
 * frames are synchronised one by one. The steps of a play answer an empty string for success and a
 * reason otherwise.
 */
#include "tests/support/loopbackpair.h"

#include "netsystem.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/player.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "tests/support/loopbacksession.h"
#include "tests/support/playertable.h"

#include <algorithm>
#include <chrono>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace jxtest {

namespace {

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// A write to a pipe may take fewer bytes than it was given, so the rest is offered again from
// where it stopped: if 4096 of 10000 bytes went, the next call starts at 4096 with 5904 left.
// Empty text succeeds without a write.
bool writeAll(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0)
            return false;
        written += size_t(n);
    }
    return true;
}

} // namespace

// The host waits for a second player before it numbers them, and the guest waits for that start.
// The guest's joining and its wait for the start each get the full seconds, so it may take about
// twice as long before it gives up.
std::string startLoopbackGame(netCSystem& net, bool host, const char* sessionName, int seconds) {
    if (host) {
        if (!hostLoopbackSession(net, sessionName))
            return "hosting failed";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (net.getNumPlayers() < 2) {
            if (std::chrono::steady_clock::now() > deadline)
                return "nobody joined";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (net.sendPlayerInfo(true) != npOk)
            return "the players were not numbered";
    } else {
        if (!joinLoopbackSessionWithin(net, "Guest", seconds))
            return "joining failed";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!net.gotStart()) {
            if (std::chrono::steady_clock::now() > deadline || net.dplayFail())
                return "the game did not start";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    networkGame = true;
    // In the running game the clock steps by the frame time the machines agreed.
    GAME_STATE = GAME_RUNNING;
    return "";
}

std::vector<int32_t> sessionPlayerNumbers(netCSystem& net) {
    std::vector<int32_t> numbers;
    for (int i = 0; i < net.getNumPlayers(); ++i)
        numbers.push_back(net.getPlayer(i)->getNumber());
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::string seatTwoPlayers(netCSystem& net, int32_t& me, int32_t& other) {
    const std::vector<int32_t> numbers = sessionPlayerNumbers(net);
    if (numbers.size() != 2)
        return "not two players";
    me = net.getMyPlayer()->getNumber();
    // The numbers are sorted, so with 1 and 2 in the session and 2 as this machine, the other is
    // 1.
    other = numbers[0] == me ? numbers[1] : numbers[0];
    cJxGamePlayers::setLocalPlayer(me);
    // The same players on both machines, made in the same order.
    for (int32_t number : numbers) {
        // A player already in the slot is kept and only has its kind changed; a new one is made
        // just for an empty slot.
        if (player* p = cJxGamePlayers::getPlayer(number))
            p->setKind(1);
        else if (!playingPlayerAt(number, 1))
            return "no player for number " + std::to_string(number);
    }
    return "";
}

std::string firstLoopbackFrame(netCSystem& net) {
    while (!net.updateSync())
        if (net.dplayFail())
            return "the first frame's synchronisation failed";
    return "";
}

std::string endLoopbackFrame(netCSystem& net) {
    // The clock steps before the synchronisation ends, and the orders run only after the next one
    // has begun. Both machines have to keep this same sequence, or their records drift apart.
    gameClock.update(false);
    if (!net.endSync())
        return "the frame's synchronisation failed";
    net.beginSync();
    theJx.orders.processFrame();
    return "";
}

loopbackRecords playOnTwoMachines(
    const std::function<std::string(bool host, std::vector<std::string>& lines)>& play,
    unsigned childSeconds) {
    // Made before the fork, so that the child inherits the loopback settings along with the rest
    // of the process.
    loopbackNetwork settings;
    const int32_t state = GAME_STATE;
    loopbackRecords out;
    int toParent[2];
    if (::pipe(toParent) != 0) {
        out.hostFault = "no pipe";
        return out;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(toParent[0]);
        ::close(toParent[1]);
        out.hostFault = "no child process";
        return out;
    }
    // The child leaves through _exit, so it never returns into the test runner and runs none of
    // the exit handlers it copied from the parent. The alarm's signal ends it if the play hangs.
    if (child == 0) {
        // The joined machine: its records (or its fault) go to the host's process.
        ::alarm(childSeconds);
        ::close(toParent[0]);
        std::vector<std::string> lines;
        const std::string fault = play(false, lines);
        // A fault comes ahead of the lines, for example "fault joining failed" on a line of its
        // own, and lines recorded before the failure still follow it.
        const bool sent = writeAll(toParent[1], (fault.empty() ? "" : "fault " + fault + "\n") +
                                                    joinLines(lines));
        ::close(toParent[1]);
        networkSystem().destroy();
        ::_exit(sent ? 0 : 1);
    }
    ::close(toParent[1]);
    out.hostFault = play(true, out.hostLines);
    out.host = joinLines(out.hostLines);
    // Gone from the session, the host lets a joined machine still waiting for it end.
    networkSystem().destroy();
    char buffer[4096];
    // The read ends when no process holds the pipe's write end any more, which is why this process
    // closed its own copy first. Reading comes before waitpid because a child with more text than
    // the pipe holds would block in its write and never exit.
    for (ssize_t n; (n = ::read(toParent[0], buffer, sizeof buffer)) > 0;)
        out.joined.append(buffer, size_t(n));
    ::close(toParent[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // False when the alarm killed the child or its text could not be written. A play that failed
    // but handed over its fault still counts as ended well.
    out.joinedEnded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    networkGame = false;
    GAME_STATE = state;
    return out;
}

} // namespace jxtest
