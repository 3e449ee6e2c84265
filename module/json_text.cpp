/*
 * Writes a Json::Value in the one-line form by recursive descent: appendValue dispatches on the
 * value's kind, appendObject and appendArray call back into it for each member or element, and
 * every string and member name goes through appendJsonString. All output is appended to one
 * std::string passed down the calls, which writeOneLineJson starts empty and ends with a line
 * feed.
 */
#include "module/json_text.h"

#include <cmath>

namespace Tamsel {

namespace {

// Declared ahead because the container writers call it and it calls them.
void appendValue(std::string& out, const Json::Value& value);

void appendReal(std::string& out, double real) {
    // NaN and the infinities have no JSON spelling, so they become null and the text still parses.
    if (!std::isfinite(real)) {
        out += "null";
        return;
    }
    out += Json::valueToString(real);
}

void appendObject(std::string& out, const Json::Value& object) {
    if (object.empty()) {
        out += "{}";
        return;
    }
    out += "{ ";
    bool first = true;
    // JsonCpp keeps members ordered by their names' bytes, compared unsigned.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!first) {
            out += ", ";
        }
        first = false;
        const char* end = nullptr;
        // The end pointer gives the name's byte length, so a name with a zero byte inside is
        // written whole.
        const char* name = it.memberName(&end);
        appendJsonString(out, name, static_cast<std::size_t>(end - name));
        out += " : ";
        appendValue(out, *it);
    }
    out += " }";
}

void appendArray(std::string& out, const Json::Value& array) {
    if (array.empty()) {
        out += "[]";
        return;
    }
    out += "[ ";
    for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        appendValue(out, array[i]);
    }
    out += " ]";
}

void appendValue(std::string& out, const Json::Value& value) {
    switch (value.type()) {
    case Json::nullValue:
        out += "null";
        break;
    case Json::intValue:
        // The largest integer types keep every digit: -9000000000 is written as is, not narrowed
        // to int.
        out += Json::valueToString(value.asLargestInt());
        break;
    case Json::uintValue:
        out += Json::valueToString(value.asLargestUInt());
        break;
    case Json::realValue:
        appendReal(out, value.asDouble());
        break;
    case Json::booleanValue:
        out += value.asBool() ? "true" : "false";
        break;
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        value.getString(&begin, &end);
        appendJsonString(out, begin, static_cast<std::size_t>(end - begin));
        break;
    }
    case Json::arrayValue:
        appendArray(out, value);
        break;
    case Json::objectValue:
        appendObject(out, value);
        break;
    }
}

}  // namespace

void appendJsonString(std::string& out, const char* text, std::size_t length) {
    static const char hex[] = "0123456789abcdef";
    // Null text is treated as empty and written as a pair of quotes.
    if (text == nullptr) {
        length = 0;
    }
    out.reserve(out.size() + length + 2);
    out += '"';
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 15];
            } else {
                out += static_cast<char>(byte);
            }
        }
    }
    out += '"';
}

std::string writeOneLineJson(const Json::Value& value) {
    std::string out;
    appendValue(out, value);
    out += '\n';
    return out;
}

}  // namespace Tamsel
