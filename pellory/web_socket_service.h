// One running service: a listener on a loopback address and port, the HTTP
// pages, the web-socket clients at /ws, and one I/O thread of its own that
// does all of their network work.
#ifndef PELLORY_WEB_SOCKET_SERVICE_H
#define PELLORY_WEB_SOCKET_SERVICE_H

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pellory/origin_policy.h"

namespace Pellory {

class ClientSession;
class HttpConnection;

class WebSocketService {
public:
    struct Handlers {
        /// A text frame from a client, on the I/O thread. Whoever handles it
        /// calls the session's callAnswered once it is answered.
        std::function<void(const std::shared_ptr<ClientSession>&, std::string)> onFrame;
        /// The status of GET /health (JSON).
        std::function<std::string()> health;
        /// The live picture (JPEG) of a camera channel, or null for a channel
        /// there is not; on the I/O thread.
        std::function<std::shared_ptr<const std::vector<unsigned char>>(unsigned deviceId,
                                                                        int channel)>
            livePicture;
    };

    /// Listens on `address`:`port`; connections wait until run(). Null when
    /// it cannot serve there: an address that is not IPv4 loopback text, a
    /// port outside 1..65535, a port taken.
    static std::unique_ptr<WebSocketService> listen(const char* address, int port,
                                                    OriginPolicy origins);
    /// Starts the I/O thread, which serves with `handlers`; false when no
    /// thread can be made.
    bool run(Handlers handlers);
    /// stop().
    ~WebSocketService();
    WebSocketService(const WebSocketService&) = delete;
    WebSocketService& operator=(const WebSocketService&) = delete;

    /// Closes every client with a close frame and every other connection,
    /// stops listening, and returns once the I/O thread is gone.
    void stop();
    /// Sends `text` to every connected client as one frame; any thread.
    void broadcast(std::shared_ptr<const std::string> text);
    /// Web-socket clients connected now.
    int clientCount() const;
    int port() const { return listenPort; }

    // --- for the connections --------------------------------------------------
    const Handlers& handlers() const { return callbacks; }
    const OriginPolicy& origins() const { return originPolicy; }
    /// Takes one of the kMaxClients places; false when none is left.
    bool reserveClientPlace();
    void releaseClientPlace();
    /// A client whose handshake completed receives broadcasts from now on.
    void addClient(const std::shared_ptr<ClientSession>& client);
    void removeClient(const ClientSession* client);
    void connectionOpened();
    void connectionClosed();
    void trackHttp(const std::shared_ptr<HttpConnection>& connection);

private:
    WebSocketService(int port, OriginPolicy origins);
    void acceptNext();

    const int listenPort;
    Handlers callbacks;  // set by run(), before the I/O thread starts
    const OriginPolicy originPolicy;

    mutable std::mutex mutex;  // guards everything below
    std::condition_variable allClosed;
    std::vector<std::shared_ptr<ClientSession>> clients;
    std::vector<std::weak_ptr<HttpConnection>> httpConnections;
    int clientPlaces = 0;
    int connections = 0;
    bool stopped = false;

    // Destroyed first: pending handlers still reach the members above.
    boost::asio::io_context io{1};
    boost::asio::ip::tcp::acceptor acceptor{io};
    std::thread thread;
};

}  // namespace Pellory

#endif
