// The configuration query: one "configManager.getConfig" request to the
// device the client names; the answer is the styled text of the reply's
// "params", kept in configText.
#include <json/json.h>

#include "event_subscriber/event_subscrible.h"
#include "foundation/fast_delegate.h"
#include "module/json_text.h"

namespace Tamsel {

namespace {

/// Ten times the event requests' buffer: configurations are larger.
constexpr int kConfigBufferSize = 10240;

/// JsonCpp's boolean reading of a success flag, without its throws: false
/// for null, false, 0, an empty string and an empty array or object.
bool isTrue(const Json::Value& value) {
    switch (value.type()) {
    case Json::nullValue:
        return false;
    case Json::booleanValue:
        return value.asBool();
    case Json::intValue:
        return value.asLargestInt() != 0;
    case Json::uintValue:
        return value.asLargestUInt() != 0;
    case Json::realValue:
        return value.asDouble() != 0.0;
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        value.getString(&begin, &end);
        return begin != end;
    }
    case Json::arrayValue:
    case Json::objectValue:
        return !value.empty();
    }
    return false;
}

}  // namespace

const char* CEventSubscrible::GetDeviceConfig(unsigned deviceID, const char* name) {
    if (!remoteDeviceMgr) return "";
    Json::Value params(Json::objectValue);
    params["name"] = name ? name : "";
    Json::Value request(Json::objectValue);
    request["method"] = "configManager.getConfig";
    request["params"] = params;
    const std::string text = writeStyledJson(request);
    std::string reply(kConfigBufferSize, '\0');
    if (!fastdelegate::guardedCall(remoteDeviceMgr->sendRequest, deviceID, text.c_str(), &reply[0],
                                   kConfigBufferSize - 1, kRequestTimeoutMs)) {
        return "";
    }
    reply[kConfigBufferSize - 1] = '\0';  // whatever the host wrote
    Json::Value root;
    if (!parseJson(reply.c_str(), root) || !root.isObject()) return "";
    if (!isTrue(root.get("result", Json::Value()))) return "";
    configText = writeStyledJson(root.get("params", Json::Value()));
    return configText.c_str();
}

}  // namespace Tamsel
