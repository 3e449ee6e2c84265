// One web-socket client of the service. Messages for the client queue up
// here and are written one after the other on the service's I/O thread; a
// client that falls more than kMaxUnsentBytes behind is closed with 1008,
// so that it never slows the others. Frames from the client go to the
// service's frame handler.
#ifndef PELLORY_CLIENT_SESSION_H
#define PELLORY_CLIENT_SESSION_H

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace Pellory {

class WebSocketService;

class ClientSession : public std::enable_shared_from_this<ClientSession> {
public:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;

    ClientSession(WebSocketService& service, boost::beast::tcp_stream&& stream);
    ~ClientSession();
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    /// Completes the upgrade `request` (I/O thread), then reads frames.
    void accept(Request request);
    /// Queues a message; any thread. Messages keep the order of the calls.
    /// `asText`: whether it goes as a text frame (it is UTF-8) or, unchanged,
    /// as a binary frame.
    void send(std::shared_ptr<const std::string> message, bool asText);
    /// The same for a text the caller knows nothing of.
    void send(std::string message);
    /// Closes the connection with a close frame; any thread.
    void close(boost::beast::websocket::close_code code, const char* reason);
    /// A request of this client was answered: reading goes on if it waited.
    void callAnswered();

private:
    void readNext();
    void onRead(boost::beast::error_code error);
    void pump();
    void onWritten(boost::beast::error_code error);
    void closeNow(boost::beast::websocket::close_code code, const char* reason,
                  std::chrono::seconds patience);
    void end();

    WebSocketService& service;
    boost::beast::websocket::stream<boost::beast::tcp_stream> socket;
    boost::beast::flat_buffer incoming;
    boost::asio::steady_timer closeTimer;
    bool ended = false;        // I/O thread only
    bool readWaiting = false;  // I/O thread only: reading paused for pending calls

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
