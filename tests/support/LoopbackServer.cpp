/*
 * Runs a small HTTP server on a local socket for tests. The constructor listens and starts an
 * acceptor thread; each accepted connection gets its own thread that wraps the socket in a
 * ServerConnection and runs the handler on it, while every byte the connection reads is appended,
 * under one lock, to that connection's entry in received. The destructor wakes the acceptor
 * through a socket pair, shuts down the open connections so blocked handlers return, then joins
 * every thread. replyWith, serveRoutes and sendForever build handlers on readRequest and send.
 */
#include "tests/support/LoopbackServer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <mutex>
#include <thread>

#include "tests/support/Wait.h"

namespace {

// The value of Content-Length in a request head; 0 when absent.
std::size_t contentLength(const std::string& head) {
    // Lowercased so that the header name matches in any letter case.
    std::string lower(head);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The leading CRLF means a match must start a header line, not sit inside the request line or
    // another header's value.
    std::size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos)
        return 0;
    // 17 is the length of the searched text, so strtoul starts at the value; it skips leading
    // spaces and yields 0 for a value that is not a number.
    return std::strtoul(lower.c_str() + at + 17, nullptr, 10);
}

} // namespace

ServerConnection::ServerConnection(SocketHandle socket,
                                   std::function<void(std::string_view)> record)
    : socket(socket), record(std::move(record)) {}

ServerConnection::~ServerConnection() {
    close();
}

std::string ServerConnection::readSome(std::size_t limit) {
    // Bytes held back by readRequest come first; they were recorded when first received, so they
    // are not recorded again.
    if (!unread.empty()) {
        std::string bytes = unread.substr(0, limit);
        unread.erase(0, bytes.size());
        return bytes;
    }
    if (socket == noSocket)
        return {};
    std::string bytes(limit, '\0');
    long count = receiveSome(socket, bytes.data(), limit);
    // A count of 0 or below, meaning closed or failed, becomes an empty result, which callers take
    // as the end of the connection.
    bytes.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    record(bytes);
    return bytes;
}

std::string ServerConnection::readRequest() {
    std::string request;
    std::size_t headEnd;
    // Reads until the blank line ending the head, giving up with an empty result if the peer stops
    // sending first.
    while ((headEnd = request.find("\r\n\r\n")) == std::string::npos) {
        std::string more = readSome();
        if (more.empty())
            return {};
        request += more;
    }
    // For example, with the blank line found at 40 and a Content-Length of 5, the request ends at
    // 40 + 4 + 5 = 49.
    std::size_t total = headEnd + 4 + contentLength(request.substr(0, headEnd + 2));
    while (request.size() < total) {
        std::string more = readSome();
        if (more.empty())
            return {};
        request += more;
    }
    // Bytes read past this request belong to the next one; they go in front of anything still
    // unread, since they were received earlier.
    unread = request.substr(total) + unread;
    request.resize(total);
    return request;
}

bool ServerConnection::send(std::string_view bytes) {
    // Loops because one send may take only part of the bytes; an empty view returns true at once.
    while (!bytes.empty() && socket != noSocket) {
        long count = sendSome(socket, bytes.data(), bytes.size());
        if (count <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return bytes.empty();
}

void ServerConnection::waitForClose() {
    // Discards what arrives until the peer closes or an error occurs.
    while (!readSome().empty()) {
    }
}

bool ServerConnection::waitForClose(int milliseconds) {
    long long deadline = monotonicMilliseconds() + milliseconds;
    for (;;) {
        long long left = deadline - monotonicMilliseconds();
        // The time left is recomputed each round, so data arriving before the close does not
        // extend the total wait; 0 from waitReadable means it timed out.
        if (left <= 0 || waitReadable(&socket, 1, static_cast<int>(left)) == 0)
            return false;
        // Readable with nothing to read means the peer closed.
        if (readSome().empty())
            return true;
    }
}

void ServerConnection::close() {
    if (socket != noSocket)
        closeSocket(socket);
    // Resetting to noSocket makes a second close, such as the destructor's, do nothing.
    socket = noSocket;
}

void ServerConnection::reset() {
    if (socket != noSocket)
        resetOnClose(socket);
    close();
}

struct LoopbackServer::State {
    Handler handler;
    SocketHandle listener = noSocket;
    SocketHandle wake[2] = {noSocket, noSocket}; // a byte on wake[1] stops the acceptor
    int port = 0;
    std::string host;
    // Guards received and sockets, which handler threads and the destructor reach alongside the
    // acceptor.
    mutable std::mutex lock;
    std::vector<std::string> received;
    std::vector<SocketHandle> sockets; // open connections, to wake on stop
    struct Running {
        std::thread thread;
        std::atomic<bool> finished{false};
    };
    // A list, so each Running keeps its address while others are added or erased; the handler
    // thread writes finished through a reference to it.
    std::list<Running> handlers; // touched by the acceptor only, until it has stopped
    std::thread acceptor;

    // Joins the handlers that have returned, so that a long run keeps no dead threads.
    void reapFinished() {
        // Only finished threads are joined, so this never blocks on a handler that is still
        // serving.
        for (auto it = handlers.begin(); it != handlers.end();) {
            if (!it->finished) {
                ++it;
                continue;
            }
            it->thread.join();
            it = handlers.erase(it);
        }
    }

    void acceptLoop() {
        for (;;) {
            const SocketHandle waits[2] = {listener, wake[0]};
            int ready = waitReadable(waits, 2, -1);
            // Bit 2 set means the wake socket is readable, and the loop ends; a negative result
            // ends it too.
            if (ready < 0 || (ready & 2) != 0)
                return;
            if (ready == 0)
                continue;
            SocketHandle socket = acceptOn(listener);
            if (socket == noSocket)
                continue;
            reapFinished();
            std::lock_guard guard(lock);
            // The index is taken under the lock and equals this connection's slot in received, so
            // recorded bytes and connectionCount follow accept order.
            int index = static_cast<int>(received.size());
            received.emplace_back();
            sockets.push_back(socket);
            Running& running = handlers.emplace_back();
            running.thread = std::thread([this, socket, index, &running] {
                serve(socket, index);
                // Set only after serve has returned, so the join in reapFinished does not wait.
                running.finished = true;
            });
        }
    }

    void serve(SocketHandle socket, int index) {
        ServerConnection connection(socket, [this, index](std::string_view bytes) {
            std::lock_guard guard(lock);
            received[index].append(bytes);
        });
        handler(connection);
        std::lock_guard guard(lock);
        // Closed under the lock, so that stopping never shuts down a reused descriptor.
        sockets.erase(std::find(sockets.begin(), sockets.end(), socket));
        connection.close();
    }
};

LoopbackServer::LoopbackServer(Handler handler, const std::string& host, int port)
    : state(std::make_shared<State>()) {
    state->handler = std::move(handler);
    state->host = host;
    // listenOn writes the bound port into state->port. A failure leaves listener at noSocket with
    // no thread started, so listening() reports false.
    SocketHandle listener = listenOn(host, port, &state->port);
    if (listener == noSocket)
        return;
    if (!connectedPair(state->wake)) {
        closeSocket(listener);
        return;
    }
    state->listener = listener;
    // The thread holds a plain pointer to State, and the destructor joins it while State still
    // exists.
    state->acceptor = std::thread([s = state.get()] { s->acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    if (state->acceptor.joinable()) {
        // One byte on wake[1] makes wake[0] readable, which the acceptor takes as the signal to
        // return.
        char stop = 1;
        sendSome(state->wake[1], &stop, 1);
        state->acceptor.join();
    }
    {
        // Shut down rather than closed, and under the lock, so handlers blocked in a read return
        // while serve still does the closing of each socket.
        std::lock_guard guard(state->lock);
        for (SocketHandle socket : state->sockets)
            shutdownSocket(socket);
    }
    // The acceptor has stopped, so nothing else changes handlers while it is walked here.
    for (State::Running& handler : state->handlers)
        handler.thread.join();
    for (SocketHandle socket : {state->listener, state->wake[0], state->wake[1]}) {
        if (socket != noSocket)
            closeSocket(socket);
    }
}

bool LoopbackServer::listening() const {
    return state->listener != noSocket;
}

int LoopbackServer::port() const {
    return state->port;
}

std::string LoopbackServer::hostAndPort() const {
    return state->host + ":" + std::to_string(state->port);
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://" + hostAndPort() + path;
}

int LoopbackServer::connectionCount() const {
    std::lock_guard guard(state->lock);
    // Counts every accepted connection, whether still open or already closed.
    return static_cast<int>(state->received.size());
}

std::string LoopbackServer::received(int index) const {
    std::lock_guard guard(state->lock);
    // An index outside the accepted range gives an empty string.
    if (index < 0 || index >= static_cast<int>(state->received.size()))
        return {};
    return state->received[index];
}

std::string httpResponse(std::string_view body, std::string_view headerLines,
                         std::string_view status) {
    std::string response = "HTTP/1.1 ";
    // headerLines is copied as given, so each of its lines must end with CRLF; Content-Length
    // comes from the body, so the 404 body below gives 9.
    response.append(status).append("\r\n").append(headerLines);
    response.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n\r\n");
    response.append(body);
    return response;
}

LoopbackServer::Handler replyWith(std::string response) {
    return [response = std::move(response)](ServerConnection& connection) {
        // Answers one request and returns, after which serve closes the connection.
        if (!connection.readRequest().empty())
            connection.send(response);
    };
}

Routes::Routes(std::map<std::string, std::string> responses) : responses(std::move(responses)) {}

void Routes::set(const std::string& target, std::string response) {
    // Locked so a test can change a route while handler threads look routes up.
    std::lock_guard guard(lock);
    responses[target] = std::move(response);
}

std::string Routes::responseFor(const std::string& target) const {
    std::lock_guard guard(lock);
    auto found = responses.find(target);
    return found != responses.end() ? found->second
                                    : httpResponse("not found", "", "404 Not Found");
}

LoopbackServer::Handler serveRoutes(std::map<std::string, std::string> responses) {
    return serveRoutes(std::make_shared<const Routes>(std::move(responses)));
}

LoopbackServer::Handler serveRoutes(std::shared_ptr<const Routes> routes) {
    return [routes = std::move(routes)](ServerConnection& connection) {
        // Serves requests on one connection until the peer closes or a send fails.
        for (std::string request; !(request = connection.readRequest()).empty();) {
            // The target is the text between the first and second spaces: for GET /a HTTP/1.1,
            // from is 4, the second space is at 6, and the target is /a.
            std::size_t from = request.find(' ') + 1;
            if (!connection.send(
                    routes->responseFor(request.substr(from, request.find(' ', from) - from))))
                return;
        }
    };
}

LoopbackServer::Handler sendForever(std::string head, std::string piece, int pauseMs) {
    return [head = std::move(head), piece = std::move(piece), pauseMs](ServerConnection& c) {
        if (c.readRequest().empty() || !c.send(head))
            return;
        // With pauseMs 0, pieces go back to back until a send fails; otherwise the loop waits
        // pauseMs between pieces and stops as soon as the peer closes.
        while (c.send(piece) && (pauseMs == 0 || !c.waitForClose(pauseMs))) {
        }
    };
}

int refusedPort() {
    return closedLoopbackPort();
}
