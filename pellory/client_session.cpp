#include "pellory/client_session.h"

#include <boost/asio/post.hpp>

#include "pellory/service_limits.h"
#include "pellory/web_socket_service.h"
#include "pellory/wire_protocol.h"

namespace Pellory {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;

ClientSession::ClientSession(WebSocketService& owner, beast::tcp_stream&& stream)
    : service(owner), socket(std::move(stream)), closeTimer(socket.get_executor()) {
    service.connectionOpened();
}

ClientSession::~ClientSession() {
    service.releaseClientPlace();
    service.connectionClosed();
}

void ClientSession::accept(Request request) {
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = kCloseTimeout;
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    socket.set_option(timeouts);
    socket.read_message_max(kMaxIncomingFrameBytes);
    socket.auto_fragment(false);
    socket.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
        response.set(beast::http::field::server, "Pellory");
    }));
    socket.async_accept(request, [self = shared_from_this()](beast::error_code error) {
        if (error) {
            self->end();
            return;
        }
        // From now on the session bounds its close handshake itself: a close
        // may wait behind a frame that a slow client has not yet taken.
        websocket::stream_base::timeout whileOpen{};
        whileOpen.handshake_timeout = websocket::stream_base::none();
        whileOpen.idle_timeout = websocket::stream_base::none();
        whileOpen.keep_alive_pings = false;
        self->socket.set_option(whileOpen);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->open = true;
        }
        self->service.addClient(self);
        self->readNext();
        self->pump();
    });
}

void ClientSession::send(std::string message) {
    const bool asText = isUtf8(message);
    send(std::make_shared<const std::string>(std::move(message)), asText);
}

void ClientSession::send(std::shared_ptr<const std::string> message, bool asText) {
    bool overflow = false;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (closing) return;
        unsentBytes += message->size();
        outgoing.push_back({std::move(message), asText});
        if (unsentBytes > kMaxUnsentBytes) {
            overflow = true;
        } else if (open && !writing && !pumpPosted) {
            pumpPosted = true;
            post = true;
        }
    }
    if (overflow) {
        net::post(socket.get_executor(), [self = shared_from_this()] {
            self->closeNow(websocket::close_code::policy_error, "too many unsent messages",
                           kSlowClientCloseTimeout);
        });
    } else if (post) {
        net::post(socket.get_executor(), [self = shared_from_this()] { self->pump(); });
    }
}

void ClientSession::close(websocket::close_code code, const char* reason) {
    net::post(socket.get_executor(), [self = shared_from_this(), code, reason] {
        self->closeNow(code, reason, kCloseTimeout);
    });
}

void ClientSession::callAnswered() {
    net::post(socket.get_executor(), [self = shared_from_this()] {
        bool resume = false;
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            --self->pendingCalls;
            resume = self->readWaiting && self->pendingCalls < kMaxPendingCalls;
        }
        if (resume) {
            self->readWaiting = false;
            self->readNext();
        }
    });
}

void ClientSession::readNext() {
    if (ended) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (pendingCalls >= kMaxPendingCalls) {
            readWaiting = true;
            return;
        }
    }
    socket.async_read(incoming, [self = shared_from_this()](beast::error_code error, std::size_t) {
        self->onRead(error);
    });
}

void ClientSession::onRead(beast::error_code error) {
    if (error) {
        // A close from the client, a frame above the limit (closed with
        // 1009 by the stream itself), or a vanished peer.
        end();
        return;
    }
    if (!socket.got_text()) {
        incoming.consume(incoming.size());
        closeNow(websocket::close_code::unknown_data, "text frames only", kCloseTimeout);
        return;
    }
    std::string frame = beast::buffers_to_string(incoming.data());
    incoming.consume(incoming.size());
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++pendingCalls;
    }
    service.handlers().onFrame(shared_from_this(), std::move(frame));
    readNext();
}

void ClientSession::pump() {
    Outgoing next;
    {
        std::lock_guard<std::mutex> lock(mutex);
        pumpPosted = false;
        if (!open || writing || outgoing.empty() || ended) return;
        writing = true;
        next = outgoing.front();
    }
    // A message that is no UTF-8 would end the connection as a text frame.
    socket.text(next.asText);
    socket.async_write(net::buffer(*next.message),
                       [self = shared_from_this(), next](beast::error_code error, std::size_t) {
                           self->onWritten(error);
                       });
}

void ClientSession::onWritten(beast::error_code error) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        writing = false;
        if (!outgoing.empty()) {
            unsentBytes -= outgoing.front().message->size();
            outgoing.pop_front();
        }
    }
    if (error) {
        end();
        return;
    }
    pump();
}

void ClientSession::closeNow(websocket::close_code code, const char* reason,
                             std::chrono::seconds patience) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (closing || ended) return;
        closing = true;
        // What was not yet handed to the socket is dropped; a frame being
        // written goes out whole before the close frame.
        while (outgoing.size() > (writing ? 1u : 0u)) {
            unsentBytes -= outgoing.back().message->size();
            outgoing.pop_back();
        }
    }
    service.removeClient(this);
    closeTimer.expires_after(patience);
    closeTimer.async_wait([self = shared_from_this()](beast::error_code error) {
        if (!error) beast::get_lowest_layer(self->socket).close();
    });
    socket.async_close(websocket::close_reason(code, reason),
                       [self = shared_from_this()](beast::error_code) {
                           self->closeTimer.cancel();
                           // The read still waiting ends with the connection.
                           beast::get_lowest_layer(self->socket).close();
                       });
}

void ClientSession::end() {
    if (ended) return;
    ended = true;
    service.removeClient(this);
    closeTimer.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(socket).socket().close(ignored);
}

}  // namespace Pellory
