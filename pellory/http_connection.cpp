/*
 * Serves one TCP connection's HTTP phase. readNext arms a size-limited parser and a timeout,
 * onRead checks the request against HttpPolicy and routes it, and answer writes the response and,
 * on keep-alive, loops back to readNext. Each pending read or write holds a shared_ptr to the
 * connection, so the connection lives while one is outstanding and is destroyed once none is. An
 * accepted upgrade moves the stream and any bytes already buffered into a ClientSession, and this
 * object then arms nothing further.
 */
#include "pellory/http_connection.h"

#include <boost/beast/websocket.hpp>

#include "pellory/client_session.h"
#include "pellory/console_files.h"
#include "pellory/http_policy.h"
#include "pellory/service_limits.h"
#include "pellory/web_socket_service.h"

namespace Pellory {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace {
/// The request's path without its query.
std::string pathOf(beast::string_view target) {
    // Everything from the first '?' on is dropped. Without a '?', find gives npos and substr keeps
    // the whole target.
    const std::string text(target);
    return text.substr(0, text.find('?'));
}

/// A decimal number of at most nine digits, so that it fits an int.
bool readNumber(const std::string& text, int& out) {
    // Nine digits at most keeps stoi within int: 999999999 is the largest value accepted, and a
    // sign, a space or empty text is refused.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos) {
        return false;
    }
    out = std::stoi(text);
    return true;
}

/// The device id and channel of "/cameras/<deviceId>/<channel>/live.jpg".
bool readLivePath(const std::string& path, unsigned& deviceId, int& channel) {
    static const std::string prefix = "/cameras/", suffix = "/live.jpg";
    // The path must be strictly longer than prefix plus suffix, so at least one character sits
    // between them. compare returns nonzero on a mismatch, which reads as true here.
    if (path.size() <= prefix.size() + suffix.size() || path.compare(0, prefix.size(), prefix) ||
        path.compare(path.size() - suffix.size(), suffix.size(), suffix)) {
        return false;
    }
    const std::string middle =
        path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    // Exactly one slash must split the middle: "3/0" gives device 3 and channel 0, while "3/0/1"
    // fails because "0/1" is not all digits.
    const auto slash = middle.find('/');
    int device = 0;
    if (slash == std::string::npos || !readNumber(middle.substr(0, slash), device) ||
        !readNumber(middle.substr(slash + 1), channel)) {
        return false;
    }
    // readNumber caps the device at nine digits, so this path reaches device ids up to 999999999.
    deviceId = static_cast<unsigned>(device);
    return true;
}

}  // namespace

HttpConnection::HttpConnection(WebSocketService& owner, boost::asio::ip::tcp::socket socket)
    : service(owner), stream(std::move(socket)) {
    // Paired with connectionClosed in the destructor, so each connection object is counted once in
    // and once out.
    service.connectionOpened();
}

HttpConnection::~HttpConnection() { service.connectionClosed(); }

void HttpConnection::start() { readNext(); }

void HttpConnection::shutDown() {
    beast::error_code ignored;
    // Errors are ignored because the peer may already be gone. Shutting down before closing lets
    // the peer see an orderly end.
    stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    stream.close();
}

void HttpConnection::readNext() {
    // A fresh parser is made for each request, since a Beast request parser handles one message.
    // The limits make an oversized header or body fail the read, and the timeout covers the whole
    // read.
    parser.emplace();
    parser->header_limit(static_cast<std::uint32_t>(kMaxHttpHeaderBytes));
    parser->body_limit(kMaxHttpBodyBytes);
    stream.expires_after(kHttpTimeout);
    http::async_read(
        stream, buffer, *parser,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->onRead(error); });
}

void HttpConnection::onRead(beast::error_code error) {
    // end_of_stream is the peer closing between requests and just closes the connection. Any other
    // error, a timeout or an exceeded limit among them, gets a 400 with keep-alive off, so the
    // write handler then shuts the connection down.
    if (error) {
        // The peer went away, sent nonsense or took too long: drop it.
        if (error != http::error::end_of_stream) {
            answer({}, RouteKind::Page, http::status::bad_request, "text/plain", "bad request\n",
                   false);
        } else {
            shutDown();
        }
        return;
    }
    http::request<http::string_body> request = parser->release();
    const std::string path = pathOf(request.target());
    // Read here, before the request may be moved into a ClientSession.
    const bool keepAlive = request.keep_alive();
    const RouteKind kind = routeKindOf(path);
    const HttpPolicy& policy = service.policy();

    // Policy runs before any routing. A wrong Host gets 421 and a refused origin or fetch site
    // gets 403 whatever the path, and the connection closes after the answer.
    if (const auto refused = policy.refusal(request, kind)) {
        answer(request, kind, *refused, "text/plain",
               *refused == http::status::forbidden ? "origin not allowed\n" : "wrong host\n",
               false);
        return;
    }
    // An upgrade is accepted only at /ws. On any other path it gets a 404 that closes the
    // connection instead of being served as a page.
    if (websocket::is_upgrade(request)) {
        if (kind != RouteKind::WebSocket) {
            answer(request, kind, http::status::not_found, "text/plain", "not found\n", false);
            return;
        }
        // The place is reserved before the session exists, and a refusal is answered with 503 and
        // the connection is closed.
        if (!service.reserveClientPlace()) {
            service.warnLimit("every client place is taken; a new client gets 503");
            answer(request, kind, http::status::service_unavailable, "text/plain",
                   "too many clients\n", false);
            return;
        }
        // The HTTP timeout is lifted because the web socket keeps the stream open from here on.
        stream.expires_never();
        // A first frame may have come in the same write as the request.
        auto client = std::make_shared<ClientSession>(service, std::move(stream),
                                                      beast::buffers_to_string(buffer.data()));
        // onRead returns without arming another read: the session owns the stream now, and this
        // connection ends once nothing holds it.
        client->accept(std::move(request));
        return;
    }

    unsigned liveDevice = 0;
    int liveChannel = 0;
    // Routes are tried in order: embedded console files, the /app redirect, the user's page
    // folder, /health, then live pictures. Only GET reaches any of them, and everything else gets
    // a 404 that keeps the connection open if the client asked.
    const EmbeddedFile* consoleFile =
        request.method() == http::verb::get ? findConsoleFile(path) : nullptr;
    if (consoleFile) {
        answer(request, kind, http::status::ok, consoleFile->contentType,
               std::string(reinterpret_cast<const char*>(consoleFile->bytes), consoleFile->size),
               keepAlive);
    } else if (request.method() == http::verb::get && path == "/app") {
        // /app without its slash is redirected to /app/, so relative links in the page folder
        // resolve under it.
        answer(request, kind, http::status::moved_permanently, "text/plain", "/app/\n", keepAlive,
               "/app/");
    } else if (const auto page =
                   request.method() == http::verb::get ? pageFile(path) : std::nullopt) {
        answer(request, kind, http::status::ok, page->contentType.c_str(), page->bytes, keepAlive);
    } else if (request.method() == http::verb::get && kind == RouteKind::Status) {
        answer(request, kind, http::status::ok, "application/json", service.handlers().health(),
               keepAlive);
    } else if (request.method() == http::verb::get && kind == RouteKind::Private &&
               readLivePath(path, liveDevice, liveChannel)) {
        answerLivePicture(request, liveDevice, liveChannel, keepAlive);
    } else {
        answer(request, kind, http::status::not_found, "text/plain", "not found\n", keepAlive);
    }
}

std::optional<PageFolder::File> HttpConnection::pageFile(const std::string& path) const {
    const auto& pages = service.handlers().pages;
    // Nothing is served when no folder was set or it is not enabled. pathUnder gives nothing for a
    // path outside /app/.
    if (!pages || !pages->enabled()) return std::nullopt;
    const auto relative = PageFolder::pathUnder(path);
    return relative ? pages->find(*relative) : std::nullopt;
}

void HttpConnection::answerLivePicture(const http::request<http::string_body>& request,
                                       unsigned deviceId, int channel, bool keepAlive) {
    const auto& live = service.handlers().livePicture;
    // No handler and no picture for that device and channel both give a 404.
    const auto picture = live ? live(deviceId, channel) : nullptr;
    if (!picture) {
        answer(request, RouteKind::Private, http::status::not_found, "text/plain",
               "no such camera channel\n", keepAlive);
        return;
    }
    answer(request, RouteKind::Private, http::status::ok, "image/jpeg",
           std::string(picture->begin(), picture->end()), keepAlive);
}

void HttpConnection::answer(const http::request<http::string_body>& request, RouteKind kind,
                            http::status status, const char* contentType, std::string body,
                            bool keepAlive, const char* location) {
    // 11 is HTTP/1.1 in Beast's version numbering.
    auto response = std::make_shared<http::response<http::string_body>>(status, 11);
    if (location) response->set(http::field::location, location);
    response->set(http::field::server, "Pellory");
    response->set(http::field::content_type, contentType);
    response->set(http::field::cache_control, "no-store");
    // decorate runs after the defaults, so every answer, refusals included, carries the policy's
    // security and CORS headers.
    service.policy().decorate(request, kind, *response);
    response->keep_alive(keepAlive);
    response->body() = std::move(body);
    response->prepare_payload();
    // The response is also held in a member because async_write reads it until the handler runs.
    // The handler releases it before the next read or the shutdown.
    pendingResponse = response;
    http::async_write(stream, *response,
                      [self = shared_from_this(), keepAlive](beast::error_code error, std::size_t) {
                          self->pendingResponse.reset();
                          // A failed write, or any answer sent with keep-alive off, ends the
                          // connection here.
                          if (!error && keepAlive) {
                              self->readNext();
                          } else {
                              self->shutDown();
                          }
                      });
}

}  // namespace Pellory
