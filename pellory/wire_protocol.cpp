#include "pellory/wire_protocol.h"

#include <memory>

#include "foundation/json_io.h"
#include "foundation/utf8.h"

namespace Pellory {

namespace {

bool parseStrict(const std::string& text, Json::Value& root) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = false;
    builder["failIfExtra"] = true;
    builder["strictRoot"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string ignored;
    try {
        return reader->parse(text.data(), text.data() + text.size(), &root, &ignored);
    } catch (...) {  // nesting beyond the reader's limit
        return false;
    }
}

}  // namespace

bool isUtf8(const std::string& text) { return Foundation::IsUtf8(text.data(), text.size()); }

std::string errorFrame(const Json::Value& id, int code, const std::string& message) {
    Json::Value reply(Json::objectValue);
    reply["id"] = id;
    reply["error"]["code"] = code;
    reply["error"]["message"] = message;
    return Foundation::WriteCompactJson(reply);
}

std::string resultFrame(int id, const Json::Value& result) {
    Json::Value reply(Json::objectValue);
    reply["id"] = id;
    reply["result"] = result;
    return Foundation::WriteCompactJson(reply);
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
    if (!id.isInt() || id.isBool()) {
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
