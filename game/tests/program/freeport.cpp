// Prints a UDP port of the loopback that is free now (the system's choice), so that a check of
// network games started from a script has an enumeration port of its own.
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int main() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        std::perror("freeport");
        return 1;
    }
    ::close(fd);
    std::printf("%u\n", unsigned(ntohs(a.sin_port)));
    return 0;
}
