#pragma once

// Loopback ports for servers that fail before answering: one whose
// connections the system makes but nobody ever answers (a hanging server),
// and one where nobody listens (connections are refused).

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace dravna::test {

class SilentPort {
#ifdef _WIN32
    using Socket = SOCKET;  // Winsock is started by httplib, which every user includes
    static constexpr Socket kNoSocket = INVALID_SOCKET;
    static void closeSocket(Socket s) { ::closesocket(s); }
#else
    using Socket = int;
    static constexpr Socket kNoSocket = -1;
    static void closeSocket(Socket s) { ::close(s); }
#endif

public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ == kNoSocket || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 64) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    ~SilentPort() {
        if (fd_ != kNoSocket) closeSocket(fd_);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int port() const { return port_; }

private:
    Socket fd_ = kNoSocket;
    int port_ = 0;
};

// A port that was free a moment ago and that nobody listens on now.
inline int closedPort() {
    int port = 0;
    {
        SilentPort taken;
        port = taken.port();
    }
    return port;
}

}  // namespace dravna::test
