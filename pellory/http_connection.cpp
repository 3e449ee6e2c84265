#include "pellory/http_connection.h"

#include <boost/beast/websocket.hpp>

#include "pellory/client_session.h"
#include "pellory/console_files.h"
#include "pellory/service_limits.h"
#include "pellory/web_socket_service.h"

namespace Pellory {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace {
/// The request's path without its query.
std::string pathOf(beast::string_view target) {
    const std::string text(target);
    return text.substr(0, text.find('?'));
}

/// A decimal number of at most nine digits, so that it fits an int.
bool readNumber(const std::string& text, int& out) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos) {
        return false;
    }
    out = std::stoi(text);
    return true;
}

/// The device id and channel of "/cameras/<deviceId>/<channel>/live.jpg".
bool readLivePath(const std::string& path, unsigned& deviceId, int& channel) {
    static const std::string prefix = "/cameras/", suffix = "/live.jpg";
    if (path.size() <= prefix.size() + suffix.size() || path.compare(0, prefix.size(), prefix) ||
        path.compare(path.size() - suffix.size(), suffix.size(), suffix)) {
        return false;
    }
    const std::string middle =
        path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    const auto slash = middle.find('/');
    int device = 0;
    if (slash == std::string::npos || !readNumber(middle.substr(0, slash), device) ||
        !readNumber(middle.substr(slash + 1), channel)) {
        return false;
    }
    deviceId = static_cast<unsigned>(device);
    return true;
}

/// Whether a request for the service's pictures comes from its own pages
/// (or from a program, which sends neither header): a browser names a
/// foreign page in Origin or in Sec-Fetch-Site, and such a page may not
/// read what the cameras see, whatever origins may open the web socket.
bool fromOwnPage(const http::request<http::string_body>& request, const OriginPolicy& origins) {
    const auto origin = request.find(http::field::origin);
    if (origin != request.end() && !origins.isOwn(std::string(origin->value()))) return false;
    const auto site = request.find("Sec-Fetch-Site");
    return site == request.end() || site->value() == "same-origin" || site->value() == "none";
}
}  // namespace

HttpConnection::HttpConnection(WebSocketService& owner, boost::asio::ip::tcp::socket socket)
    : service(owner), stream(std::move(socket)) {
    service.connectionOpened();
}

HttpConnection::~HttpConnection() { service.connectionClosed(); }

void HttpConnection::start() { readNext(); }

void HttpConnection::shutDown() {
    beast::error_code ignored;
    stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    stream.close();
}

void HttpConnection::readNext() {
    parser.emplace();
    parser->header_limit(static_cast<std::uint32_t>(kMaxHttpHeaderBytes));
    parser->body_limit(kMaxHttpBodyBytes);
    stream.expires_after(kHttpTimeout);
    http::async_read(
        stream, buffer, *parser,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->onRead(error); });
}

void HttpConnection::onRead(beast::error_code error) {
    if (error) {
        // The peer went away, sent nonsense or took too long: drop it.
        if (error != http::error::end_of_stream) {
            answer(http::status::bad_request, "text/plain", "bad request\n", false);
        } else {
            shutDown();
        }
        return;
    }
    http::request<http::string_body> request = parser->release();
    const std::string path = pathOf(request.target());

    if (websocket::is_upgrade(request)) {
        if (path != "/ws") {
            answer(http::status::not_found, "text/plain", "not found\n", false);
            return;
        }
        std::optional<std::string> origin;
        const auto field = request.find(http::field::origin);
        if (field != request.end()) origin = std::string(field->value());
        if (!service.origins().accepts(origin)) {
            answer(http::status::forbidden, "text/plain", "origin not allowed\n", false);
            return;
        }
        if (!service.reserveClientPlace()) {
            answer(http::status::service_unavailable, "text/plain", "too many clients\n", false);
            return;
        }
        stream.expires_never();
        auto client = std::make_shared<ClientSession>(service, std::move(stream));
        client->accept(std::move(request));
        return;
    }

    const bool keepAlive = request.keep_alive();
    unsigned liveDevice = 0;
    int liveChannel = 0;
    const EmbeddedFile* consoleFile =
        request.method() == http::verb::get ? findConsoleFile(path) : nullptr;
    if (consoleFile) {
        answer(http::status::ok, consoleFile->contentType,
               std::string(reinterpret_cast<const char*>(consoleFile->bytes), consoleFile->size),
               keepAlive);
    } else if (request.method() == http::verb::get && path == "/health") {
        answer(http::status::ok, "application/json", service.handlers().health(), keepAlive);
    } else if (request.method() == http::verb::get && readLivePath(path, liveDevice, liveChannel)) {
        answerLivePicture(request, liveDevice, liveChannel, keepAlive);
    } else {
        answer(http::status::not_found, "text/plain", "not found\n", keepAlive);
    }
}

void HttpConnection::answerLivePicture(const http::request<http::string_body>& request,
                                       unsigned deviceId, int channel, bool keepAlive) {
    if (!fromOwnPage(request, service.origins())) {
        answer(http::status::forbidden, "text/plain", "not for a foreign page\n", keepAlive);
        return;
    }
    const auto& live = service.handlers().livePicture;
    const auto picture = live ? live(deviceId, channel) : nullptr;
    if (!picture) {
        answer(http::status::not_found, "text/plain", "no such camera channel\n", keepAlive);
        return;
    }
    answer(http::status::ok, "image/jpeg", std::string(picture->begin(), picture->end()),
           keepAlive);
}

void HttpConnection::answer(http::status status, const char* contentType, std::string body,
                            bool keepAlive) {
    auto response = std::make_shared<http::response<http::string_body>>(status, 11);
    response->set(http::field::server, "Pellory");
    response->set(http::field::content_type, contentType);
    response->set(http::field::cache_control, "no-store");
    response->keep_alive(keepAlive);
    response->body() = std::move(body);
    response->prepare_payload();
    pendingResponse = response;
    http::async_write(stream, *response,
                      [self = shared_from_this(), keepAlive](beast::error_code error, std::size_t) {
                          self->pendingResponse.reset();
                          if (!error && keepAlive) {
                              self->readNext();
                          } else {
                              self->shutDown();
                          }
                      });
}

}  // namespace Pellory
