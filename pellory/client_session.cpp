/*
 * Connects one web-socket client to the service. The constructor puts bytes that arrived with the
 * upgrade back in front of the socket, and accept completes the handshake, then starts the read
 * loop and the write pump. Any thread may queue messages under the mutex; pump and onWritten write
 * them one at a time on the socket's executor, and every queued byte is also counted in the
 * service's shared total until it is written or dropped. Reading pauses while kMaxPendingCalls
 * calls of this client are open and resumes from callEnded. Closing runs beginClosing, which drops
 * unsent messages, then closeNow or end, and leave gives the client place back once.
 */
#include "pellory/client_session.h"

#include <atomic>
#include <boost/asio/post.hpp>

#include "pellory/service_limits.h"
#include "pellory/web_socket_service.h"
#include "pellory/wire_protocol.h"

namespace Pellory {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;

namespace {
// Shared by all sessions, so ids stay unique in the process; pre-increment makes the first id 1,
// which leaves 0 free to mean no client.
std::atomic<ClientId> lastClientId{0};
}  // namespace

ClientSession::ClientSession(WebSocketService& owner, beast::tcp_stream&& stream,
                             const std::string& early)
    : service(owner), ownId(++lastClientId), socket(std::move(stream)),
      closeTimer(socket.get_executor()) {
    // prepare(early.size()) opens room for every early byte, and commit makes them readable, so a
    // frame sent in the same write as the upgrade is read before anything that later arrives on
    // the socket.
    auto& buffer = socket.next_layer().buffer();
    buffer.commit(net::buffer_copy(buffer.prepare(early.size()), net::buffer(early)));
    // Paired with connectionClosed in the destructor, so it counts connections whether or not the
    // handshake succeeds.
    service.connectionOpened();
}

ClientSession::~ClientSession() {
    // leave sets left, so the place is released here only for a session that never left, and never
    // twice.
    if (!left) service.releaseClientPlace();
    service.removeUnsent(unsentBytes);  // a write that never completed
    service.connectionClosed();
}

void ClientSession::accept(Request request) {
    // Before the handshake only the handshake is bounded; frames are capped at
    // kMaxIncomingFrameBytes, and with auto_fragment off each message goes out as a single frame.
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
            // end closes the socket and gives the place back, so a failed handshake holds no
            // place.
            self->end();
            return;
        }
        // From now on a silent peer is pinged, and closed when nothing at
        // all arrives within the idle bound. The session bounds its close
        // handshake itself: a close may wait behind a frame that a slow
        // client has not yet taken.
        websocket::stream_base::timeout whileOpen{};
        whileOpen.handshake_timeout = websocket::stream_base::none();
        whileOpen.idle_timeout = kIdleTimeout;
        whileOpen.keep_alive_pings = true;
        self->socket.set_option(whileOpen);
        {
            // open is set under the mutex, so later sends from other threads post a pump; messages
            // queued before this point wait for the pump call below.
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

// The size is counted before the limit check, so an overflowing message is still queued and is
// then dropped with the rest by closeForFallingBehind.
void ClientSession::send(std::shared_ptr<const std::string> message, bool asText) {
    bool overflow = false;
    bool post = false;
    const std::size_t size = message->size();
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A closing session discards the message without counting it anywhere.
        if (closing) return;
        unsentBytes += size;
        outgoing.push_back({std::move(message), asText});
        if (unsentBytes > kMaxUnsentBytes) {
            overflow = true;
        } else if (open && !writing && !pumpPosted) {
            pumpPosted = true;
            post = true;
        }
    }
    // Runs before closeForFallingBehind, whose beginClosing removes the dropped bytes, so the
    // service's total rises before it falls; enforcement runs after this session's mutex is
    // released.
    const bool overBudget = service.addUnsent(size);
    if (overflow) {
        service.warnLimit("a client fell too far behind and is closed");
        closeForFallingBehind();
    } else if (post) {
        net::post(socket.get_executor(), [self = shared_from_this()] { self->pump(); });
    }
    if (overBudget) service.enforceBudget();
}

bool ClientSession::connected() {
    std::lock_guard<std::mutex> lock(mutex);
    return !closing;
}

std::size_t ClientSession::unsent() {
    std::lock_guard<std::mutex> lock(mutex);
    // A closing session reports 0 even while a frame is still being written, so it can never have
    // the most unsent bytes.
    return closing ? 0 : unsentBytes;
}

void ClientSession::close(websocket::close_code code, const char* reason) {
    // reason is captured as a pointer, so it must stay valid until the posted task runs. Only the
    // first close gets past beginClosing.
    net::post(socket.get_executor(), [self = shared_from_this(), code, reason] {
        if (self->beginClosing()) self->closeNow(code, reason, kCloseTimeout);
    });
}

void ClientSession::closeForFallingBehind() {
    // Dropped here and now, on whichever thread found it, so that its
    // memory is free before another message comes.
    if (!beginClosing()) return;
    net::post(socket.get_executor(), [self = shared_from_this()] {
        self->closeNow(websocket::close_code::policy_error, "too many unsent messages",
                       kSlowClientCloseTimeout);
    });
}

void ClientSession::callStarted() {
    std::lock_guard<std::mutex> lock(mutex);
    ++pendingCalls;
}

void ClientSession::callEnded() {
    net::post(socket.get_executor(), [self = shared_from_this()] {
        // pendingCalls is guarded by the mutex, but readWaiting belongs to the I/O thread, so the
        // work is posted there. Example: at the limit readNext set readWaiting, and the first
        // callEnded lowers the count and restarts reading.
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
    // After end no new read starts.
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
        // 1009 by the stream itself), a peer silent beyond the idle bound,
        // or a vanished peer.
        if (error == beast::error::timeout) {
            service.warnLimit("a web socket answered no ping and is closed");
        }
        end();
        return;
    }
    if (!socket.got_text()) {
        incoming.consume(incoming.size());
        if (beginClosing()) {
            closeNow(websocket::close_code::unknown_data, "text frames only", kCloseTimeout);
        }
        return;
    }
    // The frame is copied out and the buffer emptied before the next read reuses it; reading goes
    // on at once, so later frames arrive while earlier calls still run, up to the pending limit.
    std::string frame = beast::buffers_to_string(incoming.data());
    incoming.consume(incoming.size());
    service.handlers().onFrame(PendingCall(shared_from_this()), std::move(frame));
    readNext();
}

void ClientSession::pump() {
    Outgoing next;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Cleared first, so a send after this point can post another pump.
        pumpPosted = false;
        if (!open || writing || outgoing.empty() || ended) return;
        writing = true;
        // The front stays queued until onWritten, and the lambda keeps its own copy of next, so
        // the bytes stay alive for the whole asynchronous write.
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
    std::size_t written = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        writing = false;
        // The message is counted as gone whether the write succeeded or failed; beginClosing keeps
        // this front entry while writing is true.
        if (!outgoing.empty()) {
            written = outgoing.front().message->size();
            unsentBytes -= written;
            outgoing.pop_front();
        }
    }
    service.removeUnsent(written);
    if (error) {
        end();
        return;
    }
    pump();
}

bool ClientSession::beginClosing() {
    std::size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (closing) return false;
        closing = true;
        // What was not yet handed to the socket is dropped; a frame being
        // written goes out whole before the close frame.
        while (outgoing.size() > (writing ? 1u : 0u)) {
            dropped += outgoing.back().message->size();
            unsentBytes -= outgoing.back().message->size();
            outgoing.pop_back();
        }
    }
    service.removeUnsent(dropped);
    return true;
}

void ClientSession::closeNow(websocket::close_code code, const char* reason,
                             std::chrono::seconds patience) {
    // leave runs first, so the client gets no more messages and its place is free before the close
    // handshake ends.
    leave();
    if (ended) return;
    // If the close frame is stuck behind a frame a slow client does not take, the timer closes the
    // connection after patience.
    closeTimer.expires_after(patience);
    closeTimer.async_wait([self = shared_from_this()](beast::error_code error) {
        if (!error) beast::get_lowest_layer(self->socket).close();
    });
    socket.async_close(websocket::close_reason(code, reason),
                       [self = shared_from_this()](beast::error_code) {
                           // Closing the connection makes the waiting read fail, and its onRead
                           // calls end.
                           self->closeTimer.cancel();
                           // The read still waiting ends with the connection.
                           beast::get_lowest_layer(self->socket).close();
                       });
}

void ClientSession::leave() {
    if (left) return;
    // left makes repeated calls do nothing, and the destructor reads it.
    left = true;
    service.removeClient(this);
    service.releaseClientPlace();
}

void ClientSession::end() {
    if (ended) return;
    ended = true;
    // The order is drop unsent, leave, stop the close timer, then close the socket with errors
    // ignored; ended keeps a second call from doing anything.
    beginClosing();
    leave();
    closeTimer.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(socket).socket().close(ignored);
}

}  // namespace Pellory
