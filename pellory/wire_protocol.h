// The service's wire protocol: one JSON document per text frame. A request
// is {"id": <integer>, "method": "<name>", "params": {...}}; the service
// answers errors it finds itself with {"id": <id or null>, "error":
// {"code": <int>, "message": "<text>"}}, using JSON-RPC's codes.
#ifndef PELLORY_WIRE_PROTOCOL_H
#define PELLORY_WIRE_PROTOCOL_H

#include <json/json.h>

#include <string>

namespace Pellory {

constexpr int kParseError = -32700;      ///< the frame is no JSON document
constexpr int kInvalidRequest = -32600;  ///< no object, no integer "id" or no text "method"
constexpr int kMethodNotFound = -32601;  ///< no method of that name
constexpr int kInvalidParams = -32602;   ///< the method refused the parameters
constexpr int kInternalError = -32603;   ///< the method gave no reply

/// The prefix of the service's own methods.
constexpr const char* kHostMethodPrefix = "host.";

struct Request {
    int id = 0;
    std::string method;
    /// "params" as sent: an object, or null when left out.
    Json::Value params;
    /// The number of members of "params" (0 when left out).
    int paramCount = 0;
};

/// Reads a frame's text. True with `request` filled for a well-formed
/// request; false with `errorReply` holding the error frame to answer.
/// "params" that is present but no object is refused with kInvalidParams.
bool readRequest(const std::string& frame, Request& request, std::string& errorReply);

/// {"id": id, "error": {"code": code, "message": message}}; a null id
/// writes null.
std::string errorFrame(const Json::Value& id, int code, const std::string& message);
/// {"id": id, "result": result}: the reply shape of the service's methods.
std::string resultFrame(int id, const Json::Value& result);
/// Whether `text` is well-formed UTF-8 (RFC 3629: no overlong forms, no
/// surrogates, nothing above U+10FFFF). A web-socket text frame must be;
/// the module's messages carry the event text in the ANSI code page, which
/// need not be, and such a message travels unchanged in a binary frame.
bool isUtf8(const std::string& text);

}  // namespace Pellory

#endif
