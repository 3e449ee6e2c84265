// The table of host methods, and the two every service has: host.methods
// and host.devices.
#include "pellory/host_methods.h"

#include <map>
#include <mutex>

#include "pellory/bridge.h"

namespace Pellory {

namespace {

struct Table {
    std::mutex mutex;
    std::map<std::string, HostMethod> methods;
};

Table& table() {
    static Table* made = new Table();  // filled by static initialisers of any file
    return *made;
}

/// Every method the module published: name, parameter names, template.
Json::Value methods(Bridge& bridge, const Json::Value&) { return bridge.describeMethods(); }

/// The simulated devices: deviceId, name, channels, events.
Json::Value devices(Bridge& bridge, const Json::Value&) {
    return bridge.scenario().describeCameras();
}

const bool registered = registerHostMethod("host.methods", &methods) &&
                        registerHostMethod("host.devices", &devices);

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

std::vector<std::string> hostMethodNames() {
    Table& all = table();
    std::lock_guard<std::mutex> lock(all.mutex);
    std::vector<std::string> names;
    for (const auto& entry : all.methods) names.push_back(entry.first);
    return names;
}

}  // namespace Pellory
