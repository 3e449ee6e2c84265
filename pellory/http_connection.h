// A connection before (or instead of) the web-socket upgrade: it reads HTTP
// requests and answers GET / (the console), GET /app/... (the user's page
// folder, when one is set), GET /health and the cameras' live pictures,
// hands an accepted upgrade at /ws to a ClientSession, and answers what
// HttpPolicy refuses (421, 403) with nothing else, 503 when every client
// place is taken and 404 to everything else.
#ifndef PELLORY_HTTP_CONNECTION_H
#define PELLORY_HTTP_CONNECTION_H

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>
#include <optional>
#include <string>

#include "pellory/page_folder.h"

#include "pellory/http_policy.h"

namespace Pellory {

class WebSocketService;

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection(WebSocketService& service, boost::asio::ip::tcp::socket socket);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    void start();
    /// Drops the connection (I/O thread).
    void shutDown();

private:
    void readNext();
    void onRead(boost::beast::error_code error);
    /// GET /cameras/<deviceId>/<channel>/live.jpg.
    void answerLivePicture(
        const boost::beast::http::request<boost::beast::http::string_body>& request,
        unsigned deviceId, int channel, bool keepAlive);
    void answer(const boost::beast::http::request<boost::beast::http::string_body>& request,
                RouteKind kind, boost::beast::http::status status, const char* contentType,
                std::string body, bool keepAlive, const char* location = nullptr);
    /// The user's page file at `path` (under /app/), if the service has one.
    std::optional<PageFolder::File> pageFile(const std::string& path) const;

    WebSocketService& service;
    boost::beast::tcp_stream stream;
    boost::beast::flat_buffer buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser;
    std::shared_ptr<void> pendingResponse;
};

}  // namespace Pellory

#endif
