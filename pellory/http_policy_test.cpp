/*
 * Tests HttpPolicy case by case: which Origin headers it accepts, which combinations of Host,
 * Origin and Sec-Fetch-Site it refuses with 421 or 403, and which headers decorate adds for each
 * route kind. It also checks that Private routes are served only to the service's own pages and to
 * local programs, and how routeKindOf names paths. One helper builds every request, setting only
 * the headers a case gives.
 */
#include "pellory/http_policy.h"

#include <gtest/gtest.h>

namespace {

namespace http = boost::beast::http;
using Pellory::HttpPolicy;

// Builds a GET of / over HTTP/1.1 (version 11). A null argument leaves that header out, which is
// how a case stands for a request without Host, Origin or Sec-Fetch-Site.
HttpPolicy::Request request(const char* host, const char* origin = nullptr,
                            const char* site = nullptr) {
    HttpPolicy::Request made(http::verb::get, "/", 11);
    if (host) made.set(http::field::host, host);
    if (origin) made.set(http::field::origin, origin);
    if (site) made.set("Sec-Fetch-Site", site);
    return made;
}

TEST(HttpPolicyTest, AcceptsLocalProgramsOwnOriginsAndListedOnes) {
    // The list has blanks around its entries and an empty entry between two commas. Both listed
    // origins must still be accepted, and the empty entry must not add an empty origin, as the ""
    // case below checks.
    const HttpPolicy policy(23490, " https://console.example , ,http://a:1");
    struct Case {
        std::optional<std::string> origin;
        bool accepted;
    };
    // Origins compare exactly: another port, another scheme or a trailing slash each make a
    // different origin, and the literal null origin is refused.
    const Case cases[] = {
        {std::nullopt, true},  // a local program sends none
        {std::string("http://127.0.0.1:23490"), true},
        {std::string("http://localhost:23490"), true},
        {std::string("https://console.example"), true},
        {std::string("http://a:1"), true},
        {std::string("http://127.0.0.1:23491"), false},  // another port is another origin
        {std::string("https://127.0.0.1:23490"), false},
        {std::string("http://evil.example"), false},
        {std::string("null"), false},
        {std::string(""), false},
        {std::string("http://localhost:23490/"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(policy.acceptsOrigin(c.origin), c.accepted) << c.origin.value_or("(none)");
    }
}

TEST(HttpPolicyTest, RefusesForeignHostsAndCrossSiteRequestsOfUnknownOrigin) {
    // The listed host lets the third case through, and host names compare without case, so
    // LOCALHOST counts as the service's own.
    const HttpPolicy policy(23490, "https://console.example", "pellory.test:23490");
    struct Case {
        const char* host;
        const char* origin;
        const char* site;
        std::optional<http::status> refusal;
    };
    const auto misdirected = http::status::misdirected_request;
    const auto forbidden = http::status::forbidden;
    // Host is checked before Origin, so the case with a foreign host and a foreign origin expects
    // 421, not 403. A host without its port, or with another port, is not the service's. An
    // allowed foreign origin passes even when the browser marks it cross-site.
    const Case cases[] = {
        {"127.0.0.1:23490", nullptr, nullptr, std::nullopt},
        {"LOCALHOST:23490", nullptr, "same-origin", std::nullopt},
        {"pellory.test:23490", nullptr, "none", std::nullopt},
        {"127.0.0.1:23490", "https://console.example", "cross-site", std::nullopt},
        {nullptr, nullptr, nullptr, misdirected},
        {"evil.example:23490", nullptr, nullptr, misdirected},  // a rebound name
        {"127.0.0.1", nullptr, nullptr, misdirected},
        {"127.0.0.1:23491", nullptr, nullptr, misdirected},
        {"evil.example:23490", "http://evil.example", "cross-site", misdirected},
        {"127.0.0.1:23490", "http://evil.example", nullptr, forbidden},
        {"127.0.0.1:23490", nullptr, "cross-site", forbidden},  // origin cannot be told
        {"127.0.0.1:23490", nullptr, "same-site", forbidden},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(policy.refusal(request(c.host, c.origin, c.site)), c.refusal)
            << (c.host ? c.host : "(no host)") << " " << (c.origin ? c.origin : "-") << " "
            << (c.site ? c.site : "-");
    }
}

TEST(HttpPolicyTest, SharedFilesCarryCorsForAnAllowedForeignOriginAlone) {
    const HttpPolicy policy(23490, "https://console.example");
    struct Case {
        Pellory::RouteKind kind;
        const char* origin;
        const char* allowOrigin;
    };
    // Only a Shared route with an allowed foreign origin gets Access-Control-Allow-Origin, set to
    // that origin. The service's own origin, a missing origin and other route kinds get none, and
    // an absent field reads as empty.
    const Case cases[] = {
        {Pellory::RouteKind::Shared, "https://console.example", "https://console.example"},
        {Pellory::RouteKind::Shared, "http://127.0.0.1:23490", ""},  // same origin needs none
        {Pellory::RouteKind::Shared, nullptr, ""},
        {Pellory::RouteKind::Page, "https://console.example", ""},
        {Pellory::RouteKind::Status, "https://console.example", ""},
    };
    for (const Case& c : cases) {
        http::fields response;
        // Every case also checks the headers common to all answers: the policy forbids framing and
        // lets pages connect to the web socket on the port, and nosniff, no-referrer and
        // X-Frame-Options DENY are set.
        policy.decorate(request("127.0.0.1:23490", c.origin), c.kind, response);
        EXPECT_EQ(std::string(response[http::field::access_control_allow_origin]), c.allowOrigin);
        const std::string csp(response["Content-Security-Policy"]);
        EXPECT_NE(csp.find("frame-ancestors 'none'"), std::string::npos);
        EXPECT_NE(csp.find("connect-src 'self' ws://127.0.0.1:23490"), std::string::npos);
        EXPECT_EQ(response["X-Content-Type-Options"], "nosniff");
        EXPECT_EQ(response["Referrer-Policy"], "no-referrer");
        EXPECT_EQ(response["X-Frame-Options"], "DENY");
    }
}

TEST(HttpPolicyTest, CameraPicturesGoToTheServicesOwnPagesAlone) {
    const HttpPolicy policy(23490, "https://console.example");
    struct Case {
        const char* origin;
        const char* site;
        bool served;
    };
    // An own origin is served unless the browser marks the request cross-site. An allowed foreign
    // origin is refused on a Private route even though the web socket accepts it.
    const Case cases[] = {
        {nullptr, nullptr, true},  // a local program
        {"http://127.0.0.1:23490", "same-origin", true},
        {"http://localhost:23490", nullptr, true},
        {nullptr, "none", true},
        {"https://console.example", "cross-site", false},  // may use the socket, not see this
        {"https://console.example", nullptr, false},
        {"http://127.0.0.1:23490", "cross-site", false},
        {nullptr, "same-site", false},
        {nullptr, "cross-site", false},
    };
    for (const Case& c : cases) {
        const auto refusal = policy.refusal(request("127.0.0.1:23490", c.origin, c.site),
                                            Pellory::RouteKind::Private);
        EXPECT_EQ(!refusal, c.served)
            << (c.origin ? c.origin : "-") << " " << (c.site ? c.site : "-");
        // When a Private request is refused, the refusal must be 403 and never 421, since every
        // case here uses the service's own host.
        EXPECT_EQ(refusal.value_or(http::status::forbidden), http::status::forbidden);
    }
}

TEST(HttpPolicyTest, RoutesNameTheirKind) {
    EXPECT_EQ(Pellory::routeKindOf("/cameras/1/0/live.jpg"), Pellory::RouteKind::Private);
    EXPECT_EQ(Pellory::routeKindOf("/ws"), Pellory::RouteKind::WebSocket);
    EXPECT_EQ(Pellory::routeKindOf("/health"), Pellory::RouteKind::Status);
    EXPECT_EQ(Pellory::routeKindOf("/"), Pellory::RouteKind::Page);
    EXPECT_EQ(Pellory::routeKindOf("/health/x"), Pellory::RouteKind::Page);
}

}  // namespace
