/*
 * Decides which requests the service answers and adds the headers every answer carries.
 * routeKindOf classifies a path. An HttpPolicy is built for one port from its own loopback host
 * names and origins plus comma-separated extras. refusal checks Host, then Origin, then
 * Sec-Fetch-Site before any routing. decorate adds content-security and framing headers and, on
 * shared routes, a CORS grant to an allowed foreign origin.
 */
#include "pellory/http_policy.h"

#include <algorithm>
#include <cctype>

namespace Pellory {

namespace http = boost::beast::http;

namespace {

/// The routes that are not the service's own pages. A prefix ends in "/".
struct RouteRule {
    const char* path;
    RouteKind kind;
};
// Only these paths are not pages. A rule without a trailing slash matches its path exactly, so
// "/ws/x" is a page while "/cameras/1/0/live.jpg" is private.
constexpr RouteRule kRoutes[] = {
    {"/ws", RouteKind::WebSocket},
    {"/health", RouteKind::Status},
    {"/client/", RouteKind::Shared},
    {"/cameras/", RouteKind::Private},
};

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

template <class F>
void forEachListed(const std::string& list, F f) {
    // Calls f for each trimmed, non-empty comma-separated entry, so " a, ,b," gives "a" and "b".
    // The <= test visits the entry after the last comma, and an empty list makes one skipped,
    // empty pass.
    std::string::size_type start = 0;
    while (start <= list.size()) {
        std::string::size_type comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        const std::string entry = trimmed(list.substr(start, comma - start));
        if (!entry.empty()) f(entry);
        start = comma + 1;
    }
}

template <class Name>
std::optional<std::string> header(const HttpPolicy::Request& request, Name name) {
    const auto found = request.find(name);
    if (found == request.end()) return std::nullopt;
    return std::string(found->value());
}

}  // namespace

RouteKind routeKindOf(const std::string& path) {
    // The first matching rule wins, and any path no rule claims, "/" included, is a Page.
    for (const RouteRule& rule : kRoutes) {
        const std::string named = rule.path;
        const bool prefix = named.back() == '/';
        if (prefix ? path.compare(0, named.size(), named) == 0 : path == named) return rule.kind;
    }
    return RouteKind::Page;
}

HttpPolicy::HttpPolicy(int port, const std::string& allowedOrigins,
                       const std::string& allowedHosts) {
    const std::string suffix = ":" + std::to_string(port);
    for (const char* name : {"127.0.0.1", "localhost"}) {
        hosts.insert(name + suffix);
        ownOrigins.insert("http://" + std::string(name) + suffix);
    }
    origins = ownOrigins;
    // Extra origins are compared exactly as written, while extra hosts are lower-cased like the
    // Host header they are compared with.
    forEachListed(allowedOrigins, [this](const std::string& entry) { origins.insert(entry); });
    forEachListed(allowedHosts,
                  [this](const std::string& entry) { hosts.insert(lowerCase(entry)); });
}

bool HttpPolicy::acceptsOrigin(const std::optional<std::string>& origin) const {
    // A request with no Origin header passes this check, and refusal then relies on
    // Sec-Fetch-Site.
    return !origin || origins.count(*origin) > 0;
}

bool HttpPolicy::acceptsHost(const std::string& host) const {
    return hosts.count(lowerCase(host)) > 0;
}

std::optional<http::status> HttpPolicy::refusal(const Request& request, RouteKind kind) const {
    const std::optional<std::string> host = header(request, http::field::host);
    // A missing Host counts as a wrong one, and 421 comes before any origin check.
    if (!host || !acceptsHost(*host)) return http::status::misdirected_request;
    const std::optional<std::string> origin = header(request, http::field::origin);
    if (!acceptsOrigin(origin)) return http::status::forbidden;
    const std::string site = lowerCase(header(request, "Sec-Fetch-Site").value_or(""));
    // Without an Origin, a browser marking the request cross-site or same-site is still refused. A
    // request with no Sec-Fetch-Site at all, as a local program sends, passes.
    if (!origin && (site == "cross-site" || site == "same-site")) return http::status::forbidden;
    if (kind == RouteKind::Private) {
        // Only the service's own pages: the browser names any other page in
        // Origin or in Sec-Fetch-Site; a local program sends neither.
        if (origin && !ownOrigins.count(*origin)) return http::status::forbidden;
        // Private routes also refuse an extra allowed origin, and any fetch site other than
        // same-origin or none. An empty site is a client that sent no Sec-Fetch-Site.
        if (!site.empty() && site != "same-origin" && site != "none")
            return http::status::forbidden;
    }
    return std::nullopt;
}

void HttpPolicy::decorate(const Request& request, RouteKind kind, http::fields& response) const {
    // The web socket by the name the page was loaded with, as browsers that
    // do not count ws: as 'self' need it.
    const std::string host = header(request, http::field::host).value_or("");
    // The Host is copied into connect-src only after acceptsHost approves it, so an unchecked
    // header value never enters the policy.
    const std::string socket = acceptsHost(host) ? " ws://" + host : std::string();
    response.set("Content-Security-Policy",
                 "default-src 'self'; img-src 'self' data: blob:; connect-src 'self'" + socket +
                     "; object-src 'none'; base-uri 'none'; form-action 'none'; "
                     "frame-ancestors 'none'");
    response.set("X-Frame-Options", "DENY");
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Referrer-Policy", "no-referrer");
    if (kind == RouteKind::Shared) {
        const std::optional<std::string> origin = header(request, http::field::origin);
        // The service's own origins get no CORS header, since their requests are same-origin. Only
        // a listed foreign origin is echoed back, and Vary: Origin is set either way so caches
        // keep the variants apart.
        if (origin && !ownOrigins.count(*origin) && origins.count(*origin)) {
            response.set(http::field::access_control_allow_origin, *origin);
        }
        response.set(http::field::vary, "Origin");
    }
}

}  // namespace Pellory
