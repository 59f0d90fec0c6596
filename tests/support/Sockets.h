#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The few socket calls the loopback server makes, the same on every system; a handle is a
// descriptor on Linux and a SOCKET on Windows.

using SocketHandle = std::intptr_t;
inline constexpr SocketHandle noSocket = -1;

// A TCP socket listening on `host`:`port` (0: a free one), with its port in *boundPort;
// noSocket when the address cannot be bound.
SocketHandle listenOn(const std::string& host, int port, int* boundPort);
// The next connection on `listener`; noSocket on failure.
SocketHandle acceptOn(SocketHandle listener);
// Two connected sockets: a byte sent on one makes the other readable.
bool connectedPair(SocketHandle ends[2]);
// Bytes received into `buffer`: 0 when the peer has closed, -1 on failure.
long receiveSome(SocketHandle socket, char* buffer, std::size_t size);
// Bytes sent from `buffer`, -1 on failure; a peer that has gone never ends the process.
long sendSome(SocketHandle socket, const char* buffer, std::size_t size);
// Which of `count` sockets can be read (or have closed), bit i for sockets[i]: 0 when
// `timeoutMs` passed first (-1: no bound), -1 on failure.
int waitReadable(const SocketHandle* sockets, int count, int timeoutMs);
// Ends both directions; a thread blocked reading the socket wakes.
void shutdownSocket(SocketHandle socket);
// Makes closing the socket send a reset instead of the end of the stream.
void resetOnClose(SocketHandle socket);
void closeSocket(SocketHandle socket);
// A loopback port bound and closed again, on which nothing listens.
int closedLoopbackPort();
