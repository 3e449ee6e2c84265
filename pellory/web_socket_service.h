// One running service: a listener on a loopback address and port, the HTTP
// pages, the web-socket clients at /ws, and one I/O thread of its own that
// does all of their network work.
#ifndef PELLORY_WEB_SOCKET_SERVICE_H
#define PELLORY_WEB_SOCKET_SERVICE_H

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pellory/client_session.h"
#include "pellory/http_policy.h"
#include "pellory/page_folder.h"

namespace Pellory {

class HttpConnection;

class WebSocketService {
public:
    struct Handlers {
        /// A text frame from a client, on the I/O thread; the call is
        /// answered when its last copy ends, if not before.
        std::function<void(PendingCall, std::string)> onFrame;
        /// A client left (closed, failed or gone), on the I/O thread; once
        /// per client whose handshake completed.
        std::function<void(ClientId)> onClientGone;
        /// The status of GET /health (JSON).
        std::function<std::string()> health;
        /// The user's page folder served at /app/ (serves nothing when unset).
        std::shared_ptr<const PageFolder> pages;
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
                                                    HttpPolicy policy);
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
    /// Sends `text` to the client `id` if it is connected here; any thread.
    void sendTo(ClientId id, std::shared_ptr<const std::string> text);
    /// Web-socket clients connected now.
    int clientCount() const;
    int port() const { return listenPort; }

    // --- for the connections --------------------------------------------------
    const Handlers& handlers() const { return callbacks; }
    const HttpPolicy& policy() const { return httpPolicy; }
    /// Takes one of the kMaxClients places; false when none is left.
    bool reserveClientPlace();
    void releaseClientPlace();
    /// A client whose handshake completed receives broadcasts from now on.
    void addClient(const std::shared_ptr<ClientSession>& client);
    /// The client receives nothing more; tells onClientGone if it was listed.
    void removeClient(const ClientSession* client);
    void connectionOpened();
    void connectionClosed();
    /// The unsent bytes of all clients: true when the total is now above
    /// kUnsentBudgetBytes.
    bool addUnsent(std::size_t bytes);
    void removeUnsent(std::size_t bytes);
    /// Closes the clients with the most unsent bytes until the total is
    /// within the budget again.
    void enforceBudget();
    /// A line on the debug output that a limit was hit, at most once in 10 s
    /// for each text.
    void warnLimit(const std::string& what);

private:
    WebSocketService(int port, HttpPolicy policy);
    void acceptNext();
    void onAccepted(boost::asio::ip::tcp::socket socket);

    const int listenPort;
    Handlers callbacks;  // set by run(), before the I/O thread starts
    const HttpPolicy httpPolicy;

    mutable std::mutex mutex;  // guards everything below
    std::condition_variable allClosed;
    std::vector<std::shared_ptr<ClientSession>> clients;
    std::vector<std::weak_ptr<HttpConnection>> httpConnections;
    int clientPlaces = 0;
    int connections = 0;
    bool stopped = false;
    std::atomic<std::size_t> unsentTotal{0};
    /// Unsent messages above this make a burst, whose end returns memory.
    static constexpr std::size_t kBurstBytes = 32u * 1024 * 1024;
    std::atomic<bool> burst{false};
    std::map<std::string, std::chrono::steady_clock::time_point> lastWarnings;

    // Destroyed first: pending handlers still reach the members above.
    boost::asio::io_context io{1};
    boost::asio::ip::tcp::acceptor acceptor{io};
    boost::asio::steady_timer acceptPause{io};
    std::thread thread;
};

}  // namespace Pellory

#endif
