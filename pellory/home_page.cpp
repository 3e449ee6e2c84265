/*
 * Builds the HTML page served at GET /: a fixed introduction to the web socket and /health, then
 * one list item for each module method with its parameter names joined by commas, then one for
 * each service method. Every name is escaped, so markup characters in a method name show as text.
 */
#include "pellory/home_page.h"

namespace Pellory {

namespace {
// Replaces the four characters that carry meaning in HTML text and in double-quoted attributes,
// and passes every other byte through unchanged, so "a<b" becomes "a&lt;b".
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}
}  // namespace

std::string renderHomePage(const Json::Value& methods,
                           const std::vector<std::string>& hostMethods) {
    std::string page =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Pellory</title></head>\n"
        "<body>\n<h1>Pellory</h1>\n"
        "<p>Local web-socket service of the host. Web socket: <code>/ws</code>, one JSON "
        "document per text frame: <code>{\"id\": 1, \"method\": \"SubscribeEvent\", "
        "\"params\": {\"channel\": 0, \"event\": \"All\"}}</code>. Status: "
        "<a href=\"/health\">/health</a>.</p>\n<h2>Methods of the module</h2>\n<ul>\n";
    for (const Json::Value& method : methods) {
        std::string params;
        // The parameter names are joined first and escaped once as a whole, so {"name": "f",
        // "params": ["a", "b"]} becomes the item f(a, b).
        for (const Json::Value& name : method["params"]) {
            if (!params.empty()) params += ", ";
            params += name.asString();
        }
        page += "<li><code>" + escaped(method["name"].asString()) + "(" + escaped(params) +
                ")</code></li>\n";
    }
    page += "</ul>\n<h2>Methods of the service</h2>\n<ul>\n";
    for (const std::string& name : hostMethods) {
        page += "<li><code>" + escaped(name) + "</code></li>\n";
    }
    page += "</ul>\n</body></html>\n";
    return page;
}

}  // namespace Pellory
