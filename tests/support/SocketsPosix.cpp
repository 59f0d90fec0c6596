/*
 * Implements the loopback server's socket calls with POSIX sockets, where a SocketHandle holds the
 * descriptor itself. Every socket made here is close-on-exec, and receiving, sending and polling
 * retry after a signal, so an interruption never looks like a failure or a close.
 */
#include "tests/support/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int fd(SocketHandle socket) {
    return static_cast<int>(socket);
}

} // namespace

SocketHandle listenOn(const std::string& host, int port, int* boundPort) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // inet_pton takes only a dotted IPv4 address, so a host name such as localhost yields
    // noSocket.
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        return noSocket;
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR lets a port still held by a closed connection in TIME_WAIT be bound again at
    // once.
    int reuse = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    socklen_t length = sizeof address;
    // getsockname reads back the port the system chose when `port` is 0; *boundPort is written
    // only when all three steps succeed.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        return noSocket;
    }
    *boundPort = ntohs(address.sin_port);
    return listener;
}

SocketHandle acceptOn(SocketHandle listener) {
    int socket = ::accept4(fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
    return socket < 0 ? noSocket : socket;
}

bool connectedPair(SocketHandle ends[2]) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    ends[0] = pair[0];
    ends[1] = pair[1];
    return true;
}

long receiveSome(SocketHandle socket, char* buffer, std::size_t size) {
    ssize_t count;
    do {
        count = ::recv(fd(socket), buffer, size, 0);
    } while (count < 0 && errno == EINTR);
    return static_cast<long>(count);
}

long sendSome(SocketHandle socket, const char* buffer, std::size_t size) {
    ssize_t count;
    do {
        // MSG_NOSIGNAL turns a send to a departed peer into -1 instead of a SIGPIPE that would end
        // the process.
        count = ::send(fd(socket), buffer, size, MSG_NOSIGNAL);
    } while (count < 0 && errno == EINTR);
    return static_cast<long>(count);
}

int waitReadable(const SocketHandle* sockets, int count, int timeoutMs) {
    // `count` may be at most two, the size of this array.
    pollfd waits[2];
    for (int i = 0; i < count; ++i)
        waits[i] = {fd(sockets[i]), POLLIN, 0};
    int ready;
    do {
        ready = ::poll(waits, static_cast<nfds_t>(count), timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return -1;
    int mask = 0;
    for (int i = 0; i < count; ++i)
        mask |= waits[i].revents != 0 ? 1 << i : 0;
    return mask;
}

void shutdownSocket(SocketHandle socket) {
    ::shutdown(fd(socket), SHUT_RDWR);
}

void resetOnClose(SocketHandle socket) {
    // Lingering on with a zero timeout makes close drop unsent data and send a reset.
    linger abort{1, 0};
    ::setsockopt(fd(socket), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

void closeSocket(SocketHandle socket) {
    ::close(fd(socket));
}

int closedLoopbackPort() {
    int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // The probe is bound but never listens, so once closed nothing accepts on the port; 0 comes
    // back when binding fails.
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(probe);
    return port;
}
