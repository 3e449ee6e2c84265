// The table of host methods, and those of the host itself: host.methods,
// host.devices, host.selectView and host.trigger.
#include "pellory/host_methods.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "pellory/bridge.h"
#include "pellory/wire_protocol.h"

namespace Pellory {

namespace {

struct Table {
    std::mutex mutex;
    std::map<std::string, HostMethod> methods;
};

Table& table() {
    static Table made;  // filled by static initialisers of any file, so made on first use
    return made;
}

/// Every method the module published: name, parameter names, template.
Json::Value methods(Bridge& bridge, const Json::Value&) { return bridge.describeMethods(); }

/// The simulated devices: deviceId, name, channels, events.
Json::Value devices(Bridge& bridge, const Json::Value&) {
    return bridge.scenario().describeCameras();
}

/// The host selects a node by index through its display manager, as its
/// own user interface does: {"index": n} -> what the display answers.
Json::Value selectView(Bridge& bridge, const Json::Value& params) {
    const Json::Value& index = params.isObject() ? params["index"] : Json::Value::nullSingleton();
    if (!index.isInt()) throw HostMethodError{kInvalidParams, "\"index\" must be an integer"};
    auto& slots = bridge.displayManagerService().slots;
    return fastdelegate::guardedCall(slots.selectView, index.asInt(), 0);
}

/// A camera delivers one event now, the way a client's own tests get an
/// event without waiting for the cameras' timers:
/// {"deviceId": n, "channel": n, "code": "Snapshot"} -> {"delivered": the
/// number of attachments that get it}. The device id may also be given as
/// the text host.devices lists.
Json::Value trigger(Bridge& bridge, const Json::Value& params) {
    const auto member = [&](const char* name) -> const Json::Value& {
        return params.isObject() ? params[name] : Json::Value::nullSingleton();
    };
    const Json::Value& deviceId = member("deviceId");
    unsigned device = 0;
    if (deviceId.isUInt()) {
        device = deviceId.asUInt();
    } else if (deviceId.isString() && !deviceId.asString().empty() &&
               deviceId.asString().size() <= 10 &&
               deviceId.asString().find_first_not_of("0123456789") == std::string::npos &&
               std::stoull(deviceId.asString()) <= 0xFFFFFFFFull) {
        device = static_cast<unsigned>(std::stoull(deviceId.asString()));
    } else {
        throw HostMethodError{kInvalidParams, "\"deviceId\" must be a device id"};
    }
    if (!member("channel").isInt()) {
        throw HostMethodError{kInvalidParams, "\"channel\" must be an integer"};
    }
    if (!member("code").isString()) {
        throw HostMethodError{kInvalidParams, "\"code\" must be an event code"};
    }
    std::string error;
    const std::optional<int> delivered = bridge.cameraDevices().trigger(
        device, member("channel").asInt(), member("code").asString(), &error);
    if (!delivered) throw HostMethodError{kInvalidParams, error};
    Json::Value result(Json::objectValue);
    result["delivered"] = *delivered;
    return result;
}

/// The caller's attachments, in the order made:
/// [{"deviceId": 0, "channel": 0, "event": "All"}, ...].
Json::Value attachments(Bridge& bridge, const Json::Value&) {
    Json::Value list(Json::arrayValue);
    for (const auto& made : bridge.cameraDevices().attachmentsOf(bridge.caller())) {
        Json::Value entry(Json::objectValue);
        entry["deviceId"] = made.deviceId;
        entry["channel"] = made.channel;
        entry["event"] = made.event;
        list.append(entry);
    }
    return list;
}

const bool registered = registerHostMethod("host.methods", &methods) &&
                        registerHostMethod("host.attachments", &attachments) &&
                        registerHostMethod("host.devices", &devices) &&
                        registerHostMethod("host.selectView", &selectView) &&
                        registerHostMethod("host.trigger", &trigger);

}  // namespace

bool registerHostMethod(const char* name, HostMethod method) {
    Table& all = table();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.methods.emplace(name, method);
    return true;
}

HostMethod findHostMethod(const std::string& name) {
    Table& all = table();
    std::lock_guard<std::mutex> lock(all.mutex);
    auto found = all.methods.find(name);
    return found == all.methods.end() ? nullptr : found->second;
}

}  // namespace Pellory
