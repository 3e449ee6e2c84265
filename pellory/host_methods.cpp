// The table of host methods, and the two every service has: host.methods
// and host.devices.
#include "pellory/host_methods.h"

#include <map>
#include <mutex>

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
                        registerHostMethod("host.selectView", &selectView);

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
