// A child program driven line by line: commands go to its standard input, and its answer is
// every line it prints up to the line "done". Tests of the network stand-in and of the
// networking library run their machines as such children, each a process of its own.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace nptest {

// A UDP port nobody uses right now on any address (the kernel picks it).
inline uint16_t freeAnyUdpPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// The settings (as environment lines) that keep a child's sessions on loopback, on an
// enumeration port of the test's own, with short waits.
inline std::vector<std::string> loopbackEnvironment(uint16_t enumPort) {
    return {"JX_NET_LISTEN=127.0.0.1",
            "JX_NET_GAME_PORT=0",
            "JX_NET_ENUM_PORT=" + std::to_string(enumPort),
            "JX_NET_BROADCAST=127.255.255.255",
            "JX_NET_ENUM_MS=500",
            "JX_NET_CONNECT_MS=3000",
            "JX_NET_HEARTBEAT_MS=200",
            "JX_NET_SILENCE_MS=1500"};
}

// The settings with each of `more` replacing the one of its name (or added).
inline std::vector<std::string> withSettings(const std::vector<std::string>& settings,
                                             const std::vector<std::string>& more) {
    std::vector<std::string> out;
    for (const std::string& v : settings) {
        const std::string key = v.substr(0, v.find('=') + 1);
        bool replaced = false;
        for (const std::string& m : more)
            replaced = replaced || m.rfind(key, 0) == 0;
        if (!replaced)
            out.push_back(v);
    }
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

inline std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

class Child {
  public:
    // Starts `program` with the environment plus extraEnv; `prefix` runs it through another
    // program (ip netns exec ...).
    Child(const std::string& program, const std::vector<std::string>& extraEnv,
          const std::vector<std::string>& prefix = {}) {
        int in[2], out[2];
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> args = prefix;
        args.push_back(program);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // A setting of extraEnv replaces the inherited one of its name.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            const std::string key = v.substr(0, v.find('=') + 1);
            bool replaced = false;
            for (const std::string& x : extraEnv)
                replaced = replaced || x.rfind(key, 0) == 0;
            if (!replaced)
                env.push_back(v);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0);
        ::close(in[0]);
        ::close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    virtual ~Child() {
        if (pid_ > 0 && !killed_) {
            const std::string quit = "quit\n";
            [[maybe_unused]] ssize_t n = ::write(toChild_, quit.data(), quit.size());
            // Give it a moment to leave cleanly, then make sure.
            for (int i = 0; i < 50 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(toChild_);
        ::close(fromChild_);
    }

    // Sends a command without waiting for its answer.
    void tell(const std::string& command) {
        const std::string line = command + "\n";
        EXPECT_EQ(::write(toChild_, line.data(), line.size()), ssize_t(line.size())) << command;
    }
    // The answer to a command told before (its lines, without "done").
    std::vector<std::string> answer(const std::string& command, int timeoutMs = 30000) {
        std::vector<std::string> lines;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string l = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                if (l == "done")
                    return lines;
                lines.push_back(l);
                continue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fromChild_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) {
                ADD_FAILURE() << "no answer to \"" << command << "\"";
                return lines;
            }
            char buf[4096];
            const ssize_t n = ::read(fromChild_, buf, sizeof buf);
            if (n <= 0) {
                ADD_FAILURE() << "the child ended during \"" << command << "\"";
                return lines;
            }
            buffer_.append(buf, size_t(n));
        }
    }
    // Sends a command and returns its answer's lines (without "done").
    std::vector<std::string> ask(const std::string& command, int timeoutMs = 30000) {
        tell(command);
        return answer(command, timeoutMs);
    }
    pid_t pid() const { return pid_; }
    void kill(int signal = SIGKILL) {
        ::kill(pid_, signal);
        // A stop takes hold only once every thread has seen it: until then the others still
        // run (and answer).
        if (signal == SIGSTOP) {
            int status = 0;
            while (::waitpid(pid_, &status, WUNTRACED) < 0 && errno == EINTR) {
            }
        }
        if (signal == SIGKILL) {
            ::waitpid(pid_, nullptr, 0);
            killed_ = true;
        }
    }

  private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    bool killed_ = false;
    std::string buffer_;
};

} // namespace nptest
