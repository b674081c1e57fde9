// The few socket operations the stand-in needs (IPv4): owned descriptors, address texts,
// listening, connecting with a time limit, datagrams, and a wake-up for a polling thread.
#pragma once

#include "npresult.h"

#include <cstdint>
#include <netinet/in.h>
#include <string>

// An owned file descriptor, closed when it goes.
class npSocket {
  public:
    npSocket() = default;
    explicit npSocket(int fd) : fd_(fd) {}
    npSocket(npSocket&& other) noexcept : fd_(other.release()) {}
    npSocket& operator=(npSocket&& other) noexcept;
    npSocket(const npSocket&) = delete;
    npSocket& operator=(const npSocket&) = delete;
    ~npSocket() { reset(); }

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    void reset();

  private:
    int fd_ = -1;
};

// Milliseconds of a steady clock.
uint64_t npNowMs();

// Reads "host" or "host:port" (a dotted address or a name) into an IPv4 address; a text
// without port takes defaultPort. False for an empty host, a bad port or a name that does not
// resolve.
bool npResolve(const char* text, uint16_t defaultPort, sockaddr_in& out);
// "a.b.c.d:port".
std::string npAddressText(const sockaddr_in& address);

// A non-blocking TCP listener on address:port (port 0 takes any); boundPort receives the port.
npResult npListenTcp(const char* address, uint16_t port, npSocket& out, uint16_t& boundPort);
// Connects within timeoutMs; the socket comes back non-blocking with Nagle's delay off.
// npErrNoConnection when refused or unreachable, npErrTimeout when nobody answers in time.
npResult npConnectTcp(const sockaddr_in& to, uint32_t timeoutMs, npSocket& out);
// A non-blocking UDP socket on address:port (port 0 takes any; a null address is every
// interface) that may send broadcasts. A shared one lets other shared sockets use the port too,
// so that several hosts on one machine all hear a broadcast; a socket that must get its own
// answers is not shared (the system could otherwise hand it a port that a host already listens
// on).
npResult npBindUdp(const char* address, uint16_t port, bool shared, npSocket& out);
// The broadcast address of the network that `listen` (an IPv4 address of this machine) is on:
// "255.255.255.255" for 0.0.0.0, the address with the host bits of its interface's mask set
// otherwise; empty when no interface has that address.
std::string npBroadcastFor(const std::string& listen);
// Whether the text is the every-interface address 0.0.0.0.
bool npIsAnyAddress(const std::string& address);
// Accepts one waiting connection (non-blocking, Nagle off). False when none is waiting.
bool npAccept(int listener, npSocket& out, sockaddr_in& peer);
void npSetBlocking(int fd, bool blocking);

// A wake-up that a polling thread watches: any thread may raise it.
class npWakeup {
  public:
    npWakeup();
    int fd() const { return fd_.fd(); }
    bool valid() const { return fd_.valid(); }
    void raise();
    void clear();

  private:
    npSocket fd_;
};
