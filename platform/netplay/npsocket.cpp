// Socket helpers over POSIX.
#include "npsocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

// Wraps IPv4 sockets, address texts and an eventfd wake-up in small helpers. Functions that open a
// socket hold it in a local npSocket and move it into the caller's out as their last step, so an
// early return closes the descriptor and leaves out as it was. That move lands in this assignment,
// which closes the descriptor held so far before taking over the other one. New sockets are
// non-blocking and close-on-exec from the start; npSetBlocking can change the former.
npSocket& npSocket::operator=(npSocket&& other) noexcept {
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

// Gives the descriptor away without closing it, so the caller must close or wrap it. The -1 left
// behind makes the later reset() in the destructor do nothing.
int npSocket::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void npSocket::reset() {
    // 0 is a valid descriptor, so -1 marks the empty state; a second reset() closes nothing.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// Unaffected by changes of the wall clock, so deadlines of the form npNowMs() + ms hold. Only
// differences between values mean anything.
uint64_t npNowMs() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Splits at the last colon, tries the host as a dotted address and only then asks the resolver,
// which can block the calling thread. A malformed text leaves out untouched; a failed lookup has
// already overwritten it.
bool npResolve(const char* text, uint16_t defaultPort, sockaddr_in& out) {
    if (!text || !*text || std::strlen(text) > 255)
        return false;
    std::string host(text);
    uint32_t port = defaultPort;
    const size_t colon = host.rfind(':');
    if (colon != std::string::npos) {
        const std::string digits = host.substr(colon + 1);
        // Five digits at most keep strtoul far from overflow, and the digit test refuses the signs
        // and spaces it would accept. "host:" fails here; "host:99999" passes and fails the range
        // check below.
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = uint32_t(std::strtoul(digits.c_str(), nullptr, 10));
        if (port == 0 || port > 65535)
            return false;
        host.resize(colon);
    }
    if (host.empty())
        return false;
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(uint16_t(port));
    if (inet_pton(AF_INET, host.c_str(), &out.sin_addr) == 1)
        return true;
    addrinfo hints{};
    // Asking for IPv4 only is what makes the cast of ai_addr to sockaddr_in valid below.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    // The first result is taken, and copied before freeaddrinfo releases the list.
    out.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

std::string npAddressText(const sockaddr_in& a) {
    char ip[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a.sin_addr, ip, sizeof ip);
    // The longest text is 15 characters of address, 6 for ":65535" and the zero, 22 in all; the
    // buffer has 24.
    char text[INET_ADDRSTRLEN + 8];
    std::snprintf(text, sizeof text, "%s:%u", ip, unsigned(ntohs(a.sin_port)));
    return text;
}

void npSetBlocking(int fd, bool blocking) {
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags >= 0)
        fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

namespace {

void noDelay(int fd) {
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

} // namespace

npResult npListenTcp(const char* address, uint16_t port, npSocket& out, uint16_t& boundPort) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (!address || inet_pton(AF_INET, address, &a.sin_addr) != 1)
        return npErrInvalidParams;
    npSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!s.valid())
        return npErrCannotCreateServer;
    const int one = 1;
    // Must precede bind: it lets a restarted listener take a port whose old connections are still
    // in TIME_WAIT.
    setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(s.fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s.fd(), 16) != 0)
        return npErrCannotCreateServer;
    // With port 0 the system picks the port during bind, so the number is read back from the
    // socket.
    socklen_t len = sizeof a;
    getsockname(s.fd(), reinterpret_cast<sockaddr*>(&a), &len);
    boundPort = ntohs(a.sin_port);
    out = std::move(s);
    return npOk;
}

npResult npConnectTcp(const sockaddr_in& to, uint32_t timeoutMs, npSocket& out) {
    npSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!s.valid())
        return npErrNoConnection;
    // A non-blocking connect normally reports EINPROGRESS and finishes in the background; one that
    // succeeds at once skips the wait.
    if (::connect(s.fd(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        if (errno != EINPROGRESS)
            return npErrNoConnection;
        pollfd p{s.fd(), POLLOUT, 0};
        int n;
        do
            n = ::poll(&p, 1, int(timeoutMs));
        while (n < 0 && errno == EINTR);
        if (n == 0)
            return npErrTimeout;
        // A failed attempt also wakes the poll, so being writable proves nothing; SO_ERROR holds
        // the real outcome.
        int error = 0;
        socklen_t len = sizeof error;
        if (n < 0 || getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0)
            return npErrNoConnection;
    }
    noDelay(s.fd());
    out = std::move(s);
    return npOk;
}

npResult npBindUdp(const char* address, uint16_t port, bool shared, npSocket& out) {
    npSocket s(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!s.valid())
        return npErrGeneric;
    const int one = 1;
    if (shared)
        setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Without this option the system refuses sends to a broadcast address.
    setsockopt(s.fd(), SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (address && inet_pton(AF_INET, address, &a.sin_addr) != 1)
        return npErrInvalidParams;
    if (::bind(s.fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return npErrCannotCreateServer;
    out = std::move(s);
    return npOk;
}

bool npIsAnyAddress(const std::string& address) {
    in_addr a{};
    return inet_pton(AF_INET, address.c_str(), &a) == 1 && a.s_addr == htonl(INADDR_ANY);
}

std::string npBroadcastFor(const std::string& listen) {
    in_addr want{};
    if (inet_pton(AF_INET, listen.c_str(), &want) != 1)
        return "";
    if (want.s_addr == htonl(INADDR_ANY))
        return "255.255.255.255";
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return "";
    std::string found;
    // Stops at the first interface with the wanted address. Entries can lack an address or mask,
    // hence the null checks before the casts.
    for (const ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
        if (!i->ifa_addr || !i->ifa_netmask || i->ifa_addr->sa_family != AF_INET)
            continue;
        const in_addr a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr;
        const in_addr m = reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr;
        if (a.s_addr != want.s_addr)
            continue;
        in_addr b{};
        b.s_addr = a.s_addr | ~m.s_addr;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &b, text, sizeof text);
        found = text;
    }
    freeifaddrs(list);
    return found;
}

// The flags are passed to accept4 because an accepted socket does not inherit the listener's
// non-blocking mode on Linux.
bool npAccept(int listener, npSocket& out, sockaddr_in& peer) {
    socklen_t len = sizeof peer;
    const int fd =
        ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return false;
    noDelay(fd);
    out = npSocket(fd);
    return true;
}

npWakeup::npWakeup() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

// Adds one to the eventfd counter, which keeps the descriptor readable until clear(). Raises
// before that merge into one wake-up.
void npWakeup::raise() {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(fd_.fd(), &one, sizeof one);
}

// One read returns the whole counter and zeroes it, undoing any number of raises; with none
// pending it returns at once. Clear before looking for work, so that a raise arriving meanwhile
// still wakes the next poll.
void npWakeup::clear() {
    uint64_t value = 0;
    [[maybe_unused]] ssize_t n = ::read(fd_.fd(), &value, sizeof value);
}
