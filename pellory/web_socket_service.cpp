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
using tcp = net::ip::tcp;

WebSocketService::WebSocketService(int port, OriginPolicy origins)
    : listenPort(port), originPolicy(std::move(origins)) {}

std::unique_ptr<WebSocketService> WebSocketService::listen(const char* address, int port,
                                                           OriginPolicy origins) {
    if (!address || port < 1 || port > 65535) return nullptr;
    boost::system::error_code error;
    const net::ip::address_v4 where = net::ip::make_address_v4(address, error);
    // Only loopback: a local service that no other machine may reach.
    if (error || !where.is_loopback()) return nullptr;

    std::unique_ptr<WebSocketService> service(new WebSocketService(port, std::move(origins)));
    tcp::acceptor& acceptor = service->acceptor;
    const tcp::endpoint endpoint(where, static_cast<unsigned short>(port));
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

bool WebSocketService::run(Handlers handlers) {
    callbacks = std::move(handlers);
    acceptNext();
    try {
        thread = std::thread([this] {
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
    acceptor.async_accept(io, [this](boost::system::error_code error, tcp::socket socket) {
        if (error == net::error::operation_aborted || !acceptor.is_open()) return;
        if (!error) {
            // The service's messages are small and often come in pairs (a
            // reply, then the message the call caused): Nagle's algorithm
            // would hold the second until the client acknowledges the first.
            boost::system::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            auto connection = std::make_shared<HttpConnection>(*this, std::move(socket));
            trackHttp(connection);
            connection->start();
        }
        // A failed accept (the peer gone, no descriptors left) does not end
        // the service.
        acceptNext();
    });
}

void WebSocketService::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopped) return;
        stopped = true;
    }
    net::post(io, [this] {
        boost::system::error_code ignored;
        acceptor.close(ignored);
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

void WebSocketService::broadcast(std::shared_ptr<const std::string> text) {
    const bool asText = isUtf8(*text);  // once for every client
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& client : clients) client->send(text, asText);
}

int WebSocketService::clientCount() const {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(clients.size());
}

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

void WebSocketService::removeClient(const ClientSession* client) {
    std::lock_guard<std::mutex> lock(mutex);
    clients.erase(std::remove_if(clients.begin(), clients.end(),
                                 [client](const auto& held) { return held.get() == client; }),
                  clients.end());
}

void WebSocketService::connectionOpened() {
    std::lock_guard<std::mutex> lock(mutex);
    ++connections;
}

void WebSocketService::connectionClosed() {
    std::lock_guard<std::mutex> lock(mutex);
    if (--connections == 0) allClosed.notify_all();
}

void WebSocketService::trackHttp(const std::shared_ptr<HttpConnection>& connection) {
    std::lock_guard<std::mutex> lock(mutex);
    httpConnections.erase(std::remove_if(httpConnections.begin(), httpConnections.end(),
                                         [](const auto& weak) { return weak.expired(); }),
                          httpConnections.end());
    httpConnections.push_back(connection);
}

}  // namespace Pellory
