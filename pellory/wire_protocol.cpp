#include "pellory/wire_protocol.h"

#include <cstdint>
#include <cstring>
#include <memory>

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

bool isUtf8(const std::string& text) {
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = at + text.size();
    while (at < end) {
        // Messages are mostly ASCII (Base64, JSON): eight bytes at a time.
        while (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, 8);
            if (word & 0x8080808080808080ull) break;
            at += 8;
        }
        if (at == end) break;
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the second byte's range
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;   // no overlong forms
            if (lead == 0xED) high = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
        } else {
            return false;
        }
        if (end - at < length || at[1] < low || at[1] > high) return false;
        for (int i = 2; i < length; ++i) {
            if (at[i] < 0x80 || at[i] > 0xBF) return false;
        }
        at += length;
    }
    return true;
}

std::string compactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

std::string errorFrame(const Json::Value& id, int code, const std::string& message) {
    Json::Value reply(Json::objectValue);
    reply["id"] = id;
    reply["error"]["code"] = code;
    reply["error"]["message"] = message;
    return compactJson(reply);
}

std::string resultFrame(int id, const Json::Value& result) {
    Json::Value reply(Json::objectValue);
    reply["id"] = id;
    reply["result"] = result;
    return compactJson(reply);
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
