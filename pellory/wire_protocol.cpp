#include "pellory/wire_protocol.h"

#include <memory>

#include "foundation/json_io.h"
#include "foundation/utf8.h"

namespace Pellory {

namespace {

/// Whether a '/' stands outside every string: no JSON has one there, and
/// every comment begins with one.
bool hasSlashOutsideStrings(const std::string& text) {
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '/') {
            return true;
        }
    }
    return false;
}

/// RFC 8259 as far as the reader can be told: no comments, no trailing
/// commas, no single quotes, no doubled member names, nothing after the
/// document; any value may be the root, so that "42" is an invalid request
/// rather than no JSON.
bool parseStrict(const std::string& text, Json::Value& root) {
    if (hasSlashOutsideStrings(text))
        return false;  // the reader skips comments whatever it is told
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["strictRoot"] = false;
    builder["allowTrailingCommas"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string ignored;
    try {
        return reader->parse(text.data(), text.data() + text.size(), &root, &ignored);
    } catch (...) {  // nesting beyond the reader's limit
        return false;
    }
}

/// Whether the number `value` of `text` is written as an integer: an
/// optional minus and digits without a leading zero (not "1.0", "1e2", "01").
bool writtenAsInteger(const std::string& text, const Json::Value& value) {
    if (value.type() != Json::intValue && value.type() != Json::uintValue) return false;
    const std::ptrdiff_t start = value.getOffsetStart();
    const std::ptrdiff_t limit = value.getOffsetLimit();
    if (start < 0 || limit <= start || static_cast<std::size_t>(limit) > text.size()) return false;
    std::string literal =
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(limit - start));
    if (literal[0] == '-') literal.erase(0, 1);
    if (literal.empty() || (literal[0] == '0' && literal.size() > 1)) return false;
    return literal.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool isUtf8(const std::string& text) { return Foundation::isUtf8(text.data(), text.size()); }

std::string errorFrame(const Json::Value& id, int code, const std::string& message) {
    Json::Value reply(Json::objectValue);
    reply["id"] = id;
    reply["error"]["code"] = code;
    reply["error"]["message"] = message;
    return Foundation::writeCompactJson(reply);
}

std::string resultFrame(int id, const Json::Value& result) {
    Json::Value reply(Json::objectValue);
    reply["id"] = id;
    reply["result"] = result;
    return Foundation::writeCompactJson(reply);
}

bool readRequest(const std::string& frame, Request& request, std::string& errorReply) {
    Json::Value root;
    if (!parseStrict(frame, root)) {
        errorReply = errorFrame(Json::Value(), kParseError, "Parse error");
        return false;
    }
    if (!root.isObject()) {
        errorReply = errorFrame(Json::Value(), kInvalidRequest, "Invalid request: not an object");
        return false;
    }
    const Json::Value& id = root["id"];
    if (!id.isInt() || id.isBool() || !writtenAsInteger(frame, id)) {
        errorReply = errorFrame(Json::Value(), kInvalidRequest,
                                "Invalid request: \"id\" must be a 32-bit integer");
        return false;
    }
    request.id = id.asInt();
    const Json::Value& method = root["method"];
    if (!method.isString()) {
        errorReply = errorFrame(id, kInvalidRequest, "Invalid request: \"method\" must be text");
        return false;
    }
    request.method = method.asString();
    request.params = root.get("params", Json::Value());
    if (!request.params.isNull() && !request.params.isObject()) {
        errorReply = errorFrame(id, kInvalidParams, "Invalid params: \"params\" must be an object");
        return false;
    }
    request.paramCount = static_cast<int>(request.params.size());
    return true;
}

}  // namespace Pellory
