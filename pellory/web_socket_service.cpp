/*
 * Serves local web-socket clients from one I/O thread. listen binds a loopback acceptor; run
 * starts accepting and the thread. Each accepted socket becomes an HttpConnection, and upgraded
 * clients are listed in clients under mutex. broadcast and sendTo send to copies of that list.
 * Unsent bytes of all clients are tracked in one atomic total that enforceBudget keeps under its
 * limit by closing the largest queue. stop closes everything from the I/O thread and waits,
 * bounded, for connections to reach zero.
 */
#include "pellory/web_socket_service.h"

#include <algorithm>
#include <boost/asio/post.hpp>

#include "pellory/client_session.h"
#include "pellory/http_connection.h"
#include "pellory/os_services.h"
#include "pellory/service_limits.h"
#include "pellory/wire_protocol.h"

namespace Pellory {

namespace net = boost::asio;
using Tcp = net::ip::tcp;

WebSocketService::WebSocketService(int port, HttpPolicy policy)
    : listenPort(port), httpPolicy(std::move(policy)) {}

std::unique_ptr<WebSocketService> WebSocketService::listen(const char* address, int port,
                                                           HttpPolicy policy) {
    // Rejects a null address, a port outside 1 to 65535 (so 0 is refused) and any address that is
    // not IPv4 loopback. Every failing step returns null rather than throwing.
    if (!address || port < 1 || port > 65535) return nullptr;
    boost::system::error_code error;
    const net::ip::address_v4 where = net::ip::make_address_v4(address, error);
    // Only loopback: a local service that no other machine may reach.
    if (error || !where.is_loopback()) return nullptr;

    std::unique_ptr<WebSocketService> service(new WebSocketService(port, std::move(policy)));
    Tcp::acceptor& acceptor = service->acceptor;
    const Tcp::endpoint endpoint(where, static_cast<unsigned short>(port));
    acceptor.open(endpoint.protocol(), error);
    if (error) return nullptr;
    try {
        Platform::prepareListener(acceptor);
    } catch (...) {
        return nullptr;
    }
    acceptor.bind(endpoint, error);
    if (error) return nullptr;
    acceptor.listen(net::socket_base::max_listen_connections, error);
    if (error) return nullptr;
    return service;
}

// The first accept is queued before the thread starts, so it is waiting as soon as io runs.
bool WebSocketService::run(Handlers handlers) {
    callbacks = std::move(handlers);
    acceptNext();
    try {
        thread = std::thread([this] {
            // io.run returns normally only when it runs out of work or io is stopped. After a
            // handler's exception it is simply entered again.
            for (;;) {
                try {
                    io.run();
                    return;
                } catch (...) {
                    // A handler's failure ends that connection's work, never
                    // the service: go on with the others.
                }
            }
        });
    } catch (...) {
        return false;
    }
    return true;
}

WebSocketService::~WebSocketService() { stop(); }

void WebSocketService::acceptNext() {
    acceptor.async_accept(io, [this](boost::system::error_code error, Tcp::socket socket) {
        // operation_aborted or a closed acceptor comes from stop, and ends the accept chain.
        if (error == net::error::operation_aborted || !acceptor.is_open()) return;
        if (!error) {
            onAccepted(std::move(socket));
            acceptNext();
            return;
        }
        if (error != net::error::connection_aborted) {
            // No descriptor, no memory: retrying at once would spin while
            // the system has nothing to give. Wait a little; the waiting
            // peers stay in the backlog.
            warnLimit("cannot accept a connection (" + error.message() + "); trying again shortly");
            acceptPause.expires_after(kAcceptPause);
            // stop cancels this timer, and the cancelled wait then queues no further accept.
            acceptPause.async_wait([this](boost::system::error_code waited) {
                if (!waited) acceptNext();
            });
            return;
        }
        acceptNext();  // the peer gone before it was taken: go on
    });
}

// Expired entries are dropped first, so only live connections count toward the limit. When 64
// remain, the front, the oldest, is removed before the new one is added, and the list stays at 64.
// The evicted connection is shut down outside the lock.
void WebSocketService::onAccepted(Tcp::socket socket) {
    // The service's messages are small and often come in pairs (a reply,
    // then the message the call caused): Nagle's algorithm would hold the
    // second until the client acknowledges the first.
    boost::system::error_code ignored;
    socket.set_option(Tcp::no_delay(true), ignored);
    auto connection = std::make_shared<HttpConnection>(*this, std::move(socket));
    std::shared_ptr<HttpConnection> oldest;
    {
        std::lock_guard<std::mutex> lock(mutex);
        httpConnections.erase(std::remove_if(httpConnections.begin(), httpConnections.end(),
                                             [](const auto& weak) { return weak.expired(); }),
                              httpConnections.end());
        if (httpConnections.size() >= static_cast<std::size_t>(kMaxHttpConnections)) {
            oldest = httpConnections.front().lock();
            httpConnections.erase(httpConnections.begin());
        }
        httpConnections.push_back(connection);
    }
    if (oldest) {
        warnLimit("too many connections that are no web socket; the oldest are dropped");
        oldest->shutDown();
    }
    connection->start();
}

// Each distinct text is printed at most once per 10 s. A default time_point marks a text that was
// never printed, which always passes.
void WebSocketService::warnLimit(const std::string& what) {
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto& last = lastWarnings[what];
        if (last != std::chrono::steady_clock::time_point{} &&
            now - last < std::chrono::seconds(10)) {
            return;
        }
        last = now;
    }
    const std::string line = "Pellory: port " + std::to_string(listenPort) + ": " + what + "\n";
    Platform::debugOutput(line.c_str());
}

// Only the first call does anything; it also stops reserveClientPlace. The closing work is posted
// to the I/O thread, which owns the sockets, and the wait for connections to reach zero is bounded
// by kCloseTimeout plus 1 s, 4 s in all. After that io is stopped and the thread joined, whatever
// remains open.
void WebSocketService::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopped) return;
        stopped = true;
    }
    net::post(io, [this] {
        boost::system::error_code ignored;
        acceptor.close(ignored);
        acceptPause.cancel();
        std::vector<std::shared_ptr<ClientSession>> open;
        std::vector<std::shared_ptr<HttpConnection>> http;
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = clients;
            for (auto& weak : httpConnections) {
                if (auto connection = weak.lock()) http.push_back(connection);
            }
        }
        for (auto& client : open) {
            client->close(boost::beast::websocket::close_code::going_away, "service stopping");
        }
        for (auto& connection : http) connection->shutDown();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        allClosed.wait_for(lock, kCloseTimeout + std::chrono::seconds(1),
                           [this] { return connections == 0; });
    }
    io.stop();
    if (thread.joinable()) thread.join();
}

// The list is copied under the lock and sent to outside it, so the lock is not held during sends.
void WebSocketService::broadcast(std::shared_ptr<const std::string> text) {
    const bool asText = isUtf8(*text);  // once for every client
    std::vector<std::shared_ptr<ClientSession>> receivers;
    {
        std::lock_guard<std::mutex> lock(mutex);
        receivers = clients;
    }
    for (auto& client : receivers) client->send(text, asText);
}

// An id that is not listed sends nothing.
void WebSocketService::sendTo(ClientId id, std::shared_ptr<const std::string> text) {
    std::shared_ptr<ClientSession> receiver;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& client : clients) {
            if (client->id() == id) receiver = client;
        }
    }
    if (receiver) receiver->send(text, isUtf8(*text));
}

// The atomic += returns the new total. Returns true once the total exceeds the global budget.
// Passing kBurstBytes marks a burst for removeUnsent.
bool WebSocketService::addUnsent(std::size_t bytes) {
    const std::size_t total = unsentTotal += bytes;
    if (total > kBurstBytes) burst = true;
    return total > kUnsentBudgetBytes;
}

void WebSocketService::removeUnsent(std::size_t bytes) {
    // The end of a burst: what the messages held goes back to the system.
    if ((unsentTotal -= bytes) == 0 && burst.exchange(false)) Platform::returnFreeMemory();
}

// Each round closes the client holding the most unsent bytes, until the total is within budget or
// no listed client holds any.
void WebSocketService::enforceBudget() {
    while (unsentTotal > kUnsentBudgetBytes) {
        std::shared_ptr<ClientSession> largest;
        std::size_t most = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto& client : clients) {
                const std::size_t held = client->unsent();
                if (held > most) {
                    most = held;
                    largest = client;
                }
            }
        }
        if (!largest) return;  // what is left is on its way already
        warnLimit("the clients' unsent messages reached the budget; the largest queue is closed");
        largest->closeForFallingBehind();
    }
}

int WebSocketService::clientCount() const {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(clients.size());
}

// Counts places separately from clients, so a place can be held before addClient lists the
// session. Refused once 32 are taken or after stop.
bool WebSocketService::reserveClientPlace() {
    std::lock_guard<std::mutex> lock(mutex);
    if (stopped || clientPlaces >= kMaxClients) return false;
    ++clientPlaces;
    return true;
}

void WebSocketService::releaseClientPlace() {
    std::lock_guard<std::mutex> lock(mutex);
    --clientPlaces;
}

void WebSocketService::addClient(const std::shared_ptr<ClientSession>& client) {
    std::lock_guard<std::mutex> lock(mutex);
    clients.push_back(client);
}

// onClientGone is called only when the client was in the list, so a second removal reports
// nothing. It is called outside the lock.
void WebSocketService::removeClient(const ClientSession* client) {
    bool listed = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto kept =
            std::remove_if(clients.begin(), clients.end(),
                           [client](const auto& held) { return held.get() == client; });
        listed = kept != clients.end();
        clients.erase(kept, clients.end());
    }
    if (listed && callbacks.onClientGone) callbacks.onClientGone(client->id());
}

void WebSocketService::connectionOpened() {
    std::lock_guard<std::mutex> lock(mutex);
    ++connections;
}

// The last closed connection wakes stop's wait.
void WebSocketService::connectionClosed() {
    std::lock_guard<std::mutex> lock(mutex);
    if (--connections == 0) allClosed.notify_all();
}

}  // namespace Pellory
