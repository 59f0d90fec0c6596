/*
 * Implements the loopback server's socket calls with Winsock, where a SocketHandle holds the
 * SOCKET value and INVALID_SOCKET becomes noSocket. Winsock is started by the calls that make a
 * socket without one given; the connected pair is built from a loopback listener, and shutting
 * down also cancels the socket's pending I/O so a blocked reader wakes.
 */
#include "tests/support/Sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace {

SOCKET handle(SocketHandle socket) {
    return static_cast<SOCKET>(socket);
}

SocketHandle fromHandle(SOCKET socket) {
    // Callers compare only against noSocket, so INVALID_SOCKET is converted here.
    return socket == INVALID_SOCKET ? noSocket : static_cast<SocketHandle>(socket);
}

// Winsock works only after WSAStartup; the first socket call of the process makes it.
void startWinsock() {
    // A function-local static is initialized once even when threads race, so WSAStartup runs a
    // single time per process.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

sockaddr_in loopbackAddress() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

SocketHandle listenOn(const std::string& host, int port, int* boundPort) {
    startWinsock();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        return noSocket;
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Windows lets SO_REUSEADDR take a port another socket listens on; this one refuses that.
    BOOL exclusive = TRUE;
    ::setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                 reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    int length = sizeof address;
    // getsockname fills in the port chosen when `port` is 0; *boundPort is written only on
    // success.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::closesocket(listener);
        return noSocket;
    }
    *boundPort = ntohs(address.sin_port);
    return fromHandle(listener);
}

SocketHandle acceptOn(SocketHandle listener) {
    return fromHandle(::accept(handle(listener), nullptr, nullptr));
}

bool connectedPair(SocketHandle ends[2]) {
    // Windows has no socketpair: a connection to a listener of its own on loopback.
    int port = 0;
    SocketHandle listener = listenOn("127.0.0.1", 0, &port);
    if (listener == noSocket)
        return false;
    SOCKET client = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = loopbackAddress();
    address.sin_port = htons(static_cast<u_short>(port));
    SOCKET server = INVALID_SOCKET;
    // A blocking connect to loopback completes once the listener's backlog takes it, so the accept
    // that follows returns at once.
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        server = ::accept(handle(listener), nullptr, nullptr);
    // The listener has served its one connection and is closed on both paths; on failure the
    // client socket is closed too.
    closeSocket(listener);
    if (server == INVALID_SOCKET) {
        ::closesocket(client);
        return false;
    }
    // ends[0] is the accepted side and ends[1] the connecting side.
    ends[0] = fromHandle(server);
    ends[1] = fromHandle(client);
    return true;
}

long receiveSome(SocketHandle socket, char* buffer, std::size_t size) {
    // recv returns SOCKET_ERROR, which is -1, on failure, as receiveSome promises; `size` is
    // narrowed to int.
    return ::recv(handle(socket), buffer, static_cast<int>(size), 0);
}

long sendSome(SocketHandle socket, const char* buffer, std::size_t size) {
    // Windows raises no SIGPIPE, so a departed peer yields -1 here without any flag.
    return ::send(handle(socket), buffer, static_cast<int>(size), 0);
}

int waitReadable(const SocketHandle* sockets, int count, int timeoutMs) {
    // At most two sockets fit, the size of this array.
    WSAPOLLFD waits[2];
    for (int i = 0; i < count; ++i)
        waits[i] = {handle(sockets[i]), POLLRDNORM, 0};
    // On a timeout WSAPoll returns 0 and leaves every revents 0, so the mask is 0; a hang-up or
    // error also sets revents and so the bit.
    if (::WSAPoll(waits, static_cast<ULONG>(count), timeoutMs) == SOCKET_ERROR)
        return -1;
    int mask = 0;
    for (int i = 0; i < count; ++i)
        mask |= waits[i].revents != 0 ? 1 << i : 0;
    return mask;
}

void shutdownSocket(SocketHandle socket) {
    ::shutdown(handle(socket), SD_BOTH);
    // Wine's shutdown leaves a blocked recv waiting; cancelling the socket's I/O ends it.
    ::CancelIoEx(reinterpret_cast<HANDLE>(handle(socket)), nullptr);
}

void resetOnClose(SocketHandle socket) {
    // A linger of zero seconds makes closesocket send a reset and drop unsent data.
    linger abort{1, 0};
    ::setsockopt(handle(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
                 sizeof abort);
}

void closeSocket(SocketHandle socket) {
    ::closesocket(handle(socket));
}

int closedLoopbackPort() {
    startWinsock();
    SOCKET probe = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = loopbackAddress();
    int length = sizeof address;
    int port = 0;
    // Bound but never listening, the probe leaves a port that refuses connections once closed; 0
    // when binding fails.
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::closesocket(probe);
    return port;
}
