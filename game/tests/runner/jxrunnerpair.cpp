// jxrunnerpair: plays one network game of two runners on this machine's loopback, one hosting
// and one joining, each a process of its own, and compares what both recorded alike. The pair
// gets an enumeration port of its own, so pairs run side by side never meet; each runner ends
// with its parent (it cannot outlive a test that was stopped), and the pair has a deadline, at
// which both are stopped.
//   jxrunnerpair <runner> <work folder> [<seconds>] [--lobby]
// With --lobby the two runners set the game up in the set-up lobby as a lobby program launches
// them (--lobby-host, --lobby-join) instead of playing the level's network script.
// Exits 0 when both runners ended with 0 and wrote the same shared record, 77 (after the
// runners' skip message) when both skipped, 1 otherwise.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kSkipped = 77;
// Once one runner failed, the other gets this long to end by itself (it may be the one whose
// message says why).
constexpr std::chrono::seconds kGrace{20};

// A UDP port on the loopback that nobody uses right now (the kernel picks it).
uint16_t freeLoopbackUdpPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0;
    ::close(fd);
    return bound ? ntohs(a.sin_port) : 0;
}

struct Runner {
    const char* role;
    fs::path folder;
    pid_t pid = -1;
    int status = -1;
    bool ended = false;

    fs::path output() const { return folder / "output.txt"; }
    fs::path shared() const { return folder / "shared.txt"; }
    // The exit code, or 128 + the signal that ended it.
    int code() const {
        if (WIFEXITED(status))
            return WEXITSTATUS(status);
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    }
};

// Starts the runner in its folder (its user folder, record, shared record and output there),
// with the network settings of the pair. False when it cannot be started.
bool start(Runner& r, const std::string& program, const std::vector<std::string>& settings) {
    std::error_code error;
    fs::remove_all(r.folder, error);
    fs::create_directories(r.folder / "home", error);
    if (error)
        return false;
    std::vector<std::string> args = {program,    std::string("--") + r.role,
                                     "--record", (r.folder / "record.txt").string(),
                                     "--shared", r.shared().string()};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "JX_HOME=", 8) != 0 && std::strncmp(*e, "JX_NET_", 7) != 0)
            env.emplace_back(*e);
    env.push_back("JX_HOME=" + (r.folder / "home").string());
    env.insert(env.end(), settings.begin(), settings.end());
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string output = r.output().string();
    const pid_t parent = ::getpid();
    r.pid = ::fork();
    if (r.pid < 0)
        return false;
    if (r.pid == 0) {
        // Ends with this program, whatever stops it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0)
            ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return true;
}

// Waits for both until the deadline; once one failed, the other gets the grace time. Whatever
// still runs then is stopped. False when a runner had to be stopped.
bool await(Runner (&runners)[2], std::chrono::steady_clock::time_point deadline) {
    std::chrono::steady_clock::time_point failedAt{};
    bool failed = false;
    for (;;) {
        bool allEnded = true;
        for (Runner& r : runners) {
            if (r.ended)
                continue;
            const pid_t got = ::waitpid(r.pid, &r.status, WNOHANG);
            if (got == r.pid) {
                r.ended = true;
                if (r.code() != 0 && r.code() != kSkipped && !failed) {
                    failed = true;
                    failedAt = std::chrono::steady_clock::now();
                }
            } else if (got < 0 && errno != EINTR) {
                r.ended = true;
            } else {
                allEnded = false;
            }
        }
        if (allEnded)
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline || (failed && now - failedAt >= kGrace))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (Runner& r : runners) {
        if (r.ended)
            continue;
        std::printf("jxrunnerpair: stopping the %s runner (pid %d)\n", r.role, int(r.pid));
        ::kill(r.pid, SIGKILL);
        ::waitpid(r.pid, &r.status, 0);
        r.ended = true;
    }
    return false;
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char** argv) {
    const bool lobby = argc >= 4 && std::strcmp(argv[argc - 1], "--lobby") == 0;
    const int plain = lobby ? argc - 1 : argc;
    if (plain < 3 || plain > 4) {
        std::fprintf(stderr, "usage: jxrunnerpair <runner> <work folder> [<seconds>] [--lobby]\n");
        return 2;
    }
    const std::string program = argv[1];
    const fs::path work = argv[2];
    const int seconds = plain == 4 ? std::atoi(argv[3]) : 480;
    if (seconds < 1) {
        std::fprintf(stderr, "jxrunnerpair: the deadline must be a number of seconds above 0\n");
        return 2;
    }
    const uint16_t port = freeLoopbackUdpPort();
    if (port == 0) {
        std::fprintf(stderr, "jxrunnerpair: no free UDP port on the loopback\n");
        return 1;
    }
    // The pair's session on the loopback alone; the machines' frames under the sanitizers and
    // their level loads take seconds, so a silent machine is given up only after a while.
    const std::vector<std::string> settings = {"JX_NET_LISTEN=127.0.0.1",
                                               "JX_NET_GAME_PORT=0",
                                               "JX_NET_ENUM_PORT=" + std::to_string(port),
                                               "JX_NET_BROADCAST=127.255.255.255",
                                               "JX_NET_ENUM_MS=500",
                                               "JX_NET_CONNECT_MS=5000",
                                               "JX_NET_HEARTBEAT_MS=200",
                                               "JX_NET_SILENCE_MS=30000"};
    Runner runners[2] = {{lobby ? "lobby-host" : "host", work / "host"},
                         {lobby ? "lobby-join" : "join", work / "join"}};
    for (Runner& r : runners) {
        if (!start(r, program, settings)) {
            std::fprintf(stderr, "jxrunnerpair: cannot start the %s runner\n", r.role);
            for (Runner& other : runners)
                if (other.pid > 0 && !other.ended) {
                    ::kill(other.pid, SIGKILL);
                    ::waitpid(other.pid, &other.status, 0);
                    other.ended = true;
                }
            return 1;
        }
    }
    const bool inTime =
        await(runners, std::chrono::steady_clock::now() + std::chrono::seconds(seconds));
    for (const Runner& r : runners)
        std::printf("---- the %s runner: exit %d\n%s", r.role, r.code(),
                    contents(r.output()).c_str());
    if (!inTime) {
        std::printf("jxrunnerpair: the pair did not end within %d s\n", seconds);
        return 1;
    }
    if (runners[0].code() == kSkipped && runners[1].code() == kSkipped)
        return kSkipped;
    if (runners[0].code() != 0 || runners[1].code() != 0) {
        std::printf("jxrunnerpair: the runners failed: %d and %d\n", runners[0].code(),
                    runners[1].code());
        return 1;
    }
    const std::string host = contents(runners[0].shared());
    const std::string joined = contents(runners[1].shared());
    if (host.empty() || host != joined) {
        std::printf("jxrunnerpair: the two machines recorded %s: compare %s with %s\n",
                    host.empty() ? "nothing" : "different books or reports",
                    runners[0].shared().c_str(), runners[1].shared().c_str());
        return 1;
    }
    std::printf("jxrunnerpair: the two machines recorded the same %zu bytes\n", host.size());
    return 0;
}
