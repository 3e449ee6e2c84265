// One web-socket client of the service. Messages for the client queue up
// here and are written one after the other on the service's I/O thread; a
// client that falls more than kMaxUnsentBytes behind, or has the most
// unsent bytes when all clients together reach kUnsentBudgetBytes, is
// closed with 1008, so that it never slows the others. Each frame from the
// client goes to the service's frame handler as a PendingCall whose origin
// is the session.
#ifndef PELLORY_CLIENT_SESSION_H
#define PELLORY_CLIENT_SESSION_H

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/core/buffered_read_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "pellory/pending_call.h"

namespace Pellory {

/// The connection under a web socket: bytes that arrived with the upgrade
/// request (a first frame in the same write) are read before the socket's.
using BufferedConnection =
    boost::beast::buffered_read_stream<boost::beast::tcp_stream, boost::beast::flat_buffer>;

}  // namespace Pellory

namespace boost {
namespace beast {
// A web socket over a BufferedConnection closes as over the connection itself.
inline void teardown(role_type role, Pellory::BufferedConnection& connection, error_code& error) {
    using websocket::teardown;
    teardown(role, connection.next_layer(), error);
}
template <class TeardownHandler>
// NOLINTNEXTLINE(readability-identifier-naming): Boost.Beast finds the hook by this name
void async_teardown(role_type role, Pellory::BufferedConnection& connection,
                    TeardownHandler&& handler) {
    using websocket::async_teardown;
    async_teardown(role, connection.next_layer(), std::forward<TeardownHandler>(handler));
}
}  // namespace beast
}  // namespace boost

namespace Pellory {

class WebSocketService;

class ClientSession : public CallOrigin, public std::enable_shared_from_this<ClientSession> {
public:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;

    /// Holds one of the service's client places, given back when the client
    /// leaves (closed, failed or gone), not when its connection ends.
    /// `early`: what the connection received after the upgrade request.
    ClientSession(WebSocketService& service, boost::beast::tcp_stream&& stream,
                  const std::string& early);
    ~ClientSession() override;
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    ClientId id() const { return ownId; }
    ClientId clientId() const override { return ownId; }
    bool connected() override;
    /// Completes the upgrade `request` (I/O thread), then reads frames.
    void accept(Request request);
    /// Queues a message; any thread. Messages keep the order of the calls.
    /// `asText`: whether it goes as a text frame (it is UTF-8) or, unchanged,
    /// as a binary frame.
    void send(std::shared_ptr<const std::string> message, bool asText);
    /// The same for a text the caller knows nothing of.
    void send(std::string message) override;
    /// Closes the connection with a close frame; any thread.
    void close(boost::beast::websocket::close_code code, const char* reason);
    /// Drops what is unsent, gives the place back at once and closes with
    /// 1008; any thread. For a client that fell behind.
    void closeForFallingBehind();
    /// The bytes queued and not yet written.
    std::size_t unsent();

private:
    void callStarted() override;
    /// A call of this client ended: reading goes on if it waited.
    void callEnded() override;
    void readNext();
    void onRead(boost::beast::error_code error);
    void pump();
    void onWritten(boost::beast::error_code error);
    /// Marks the session closing and drops the unsent messages; false when
    /// it was closing already.
    bool beginClosing();
    void closeNow(boost::beast::websocket::close_code code, const char* reason,
                  std::chrono::seconds patience);
    /// The client leaves the service: no more messages, place given back,
    /// its attachments ended. Once.
    void leave();
    void end();

    WebSocketService& service;
    const ClientId ownId;
    boost::beast::websocket::stream<BufferedConnection> socket;
    boost::beast::flat_buffer incoming;
    boost::asio::steady_timer closeTimer;
    bool ended = false;        // I/O thread only
    bool readWaiting = false;  // I/O thread only: reading paused for pending calls
    bool left = false;         // I/O thread only

    std::mutex mutex;  // guards everything below
    struct Outgoing {
        std::shared_ptr<const std::string> message;
        bool asText;
    };
    std::deque<Outgoing> outgoing;
    std::size_t unsentBytes = 0;
    bool writing = false;
    bool pumpPosted = false;
    bool open = false;
    bool closing = false;
    int pendingCalls = 0;
};

}  // namespace Pellory

#endif
