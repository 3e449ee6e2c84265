// Who may reach the service over HTTP, and the headers that keep a browser
// from misusing what it answers. A local service that any page in the
// user's browser can reach must refuse strangers, on every request:
// - a request whose Host is not the service's own (127.0.0.1:<port>,
//   localhost:<port>, or one listed in PELLORY_ALLOWED_HOSTS) gets 421: a
//   page of another site that rebinds its name to 127.0.0.1 reads nothing;
// - a request with an Origin that is not allowed gets 403; allowed are the
//   service's own origins and those listed in PELLORY_ALLOWED_ORIGINS
//   (comma-separated); a request without Origin is a local program's,
//   unless the browser marks it cross-site or same-site (Sec-Fetch-Site),
//   and then it is refused as well, its origin cannot be told.
// Every answer carries nosniff and no-referrer, and a content security
// policy that allows only the service itself and no framing. What an
// allowed foreign origin may fetch (the route kind Shared) carries the CORS
// headers for that origin alone. What the cameras see (the route kind
// Private) goes to the service's own pages and to local programs only: an
// allowed foreign origin may use the web socket, but not read the pictures.
//
// A new route names its kind in the table of http_policy.cpp; any path not
// named there is one of the service's own pages.
#ifndef PELLORY_HTTP_POLICY_H
#define PELLORY_HTTP_POLICY_H

#include <boost/beast/http.hpp>
#include <optional>
#include <set>
#include <string>

namespace Pellory {

enum class RouteKind {
    Page,       ///< the service's own pages, scripts, styles, pictures
    Status,     ///< what the service tells about itself (/health)
    Shared,     ///< a file allowed foreign origins may fetch (the client library)
    WebSocket,  ///< the web socket at /ws
    Private,    ///< what only the service's own pages may read (the cameras' pictures)
};

/// The kind of the route at `path` (without its query).
RouteKind routeKindOf(const std::string& path);

class HttpPolicy {
public:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;

    /// The service's own hosts and origins on `port`, plus the listed ones
    /// (blanks around each entry are ignored, empty entries skipped).
    HttpPolicy(int port, const std::string& allowedOrigins, const std::string& allowedHosts = "");

    /// 421 or 403 when `request` to a route of `kind` may not be served,
    /// none when it may.
    std::optional<boost::beast::http::status> refusal(const Request& request,
                                                      RouteKind kind = RouteKind::Page) const;
    /// Sets the safety headers of `response` to `request`, which was not
    /// refused, on a route of `kind`.
    void decorate(const Request& request, RouteKind kind,
                  boost::beast::http::fields& response) const;

    /// Whether an Origin header `origin` (no value: no header) is allowed.
    /// Origins compare exactly, as the browser sends them.
    bool acceptsOrigin(const std::optional<std::string>& origin) const;
    /// Whether a Host header `host` names the service (host names without
    /// regard to case).
    bool acceptsHost(const std::string& host) const;

private:
    std::set<std::string> origins;
    std::set<std::string> ownOrigins;
    std::set<std::string> hosts;  // lower case
};

}  // namespace Pellory

#endif
