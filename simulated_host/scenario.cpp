#include "simulated_host/scenario.h"

#include <algorithm>
#include <set>

#include "foundation/json_io.h"

namespace SimulatedHost {

namespace {

Camera defaultCamera(unsigned deviceId, int channel) {
    Camera camera;
    camera.deviceId = deviceId;
    camera.name = "Camera " + std::to_string(deviceId);
    camera.channels = {channel};
    camera.events = {{"Snapshot", 3000}, {"CitizenPictureCompare", 10000}};
    Json::Value general;
    general["Name"] = camera.name;
    general["DeviceID"] = deviceId;
    general["Channel"] = channel;
    Json::Value snap;
    snap["Format"] = "BMP";
    snap["Width"] = camera.pictureWidth;
    snap["Height"] = camera.pictureHeight;
    snap["IntervalMs"] = 3000;
    camera.configs["General"] = general;
    camera.configs["Snap"] = snap;
    return camera;
}

bool fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

bool readInt(const Json::Value& object, const char* name, int low, int high, int& out,
             std::string* error) {
    const Json::Value& value = Foundation::MemberOf(object, name);
    if (value.isNull()) return true;
    if (!value.isInt() || value.asInt() < low || value.asInt() > high) {
        return fail(error, std::string("\"") + name + "\" must be an integer from " +
                               std::to_string(low) + " to " + std::to_string(high));
    }
    out = value.asInt();
    return true;
}

bool readText(const Json::Value& object, const char* name, std::string& out, std::string* error) {
    const Json::Value& value = Foundation::MemberOf(object, name);
    if (value.isNull()) return true;
    if (!value.isString()) return fail(error, std::string("\"") + name + "\" must be text");
    out = value.asString();
    return true;
}

bool readCamera(const Json::Value& entry, Camera& camera, std::string* error) {
    if (!entry.isObject()) return fail(error, "a camera must be an object");
    const Json::Value& id = Foundation::MemberOf(entry, "deviceId");
    if (!id.isUInt() || id.asUInt() == 0) {
        return fail(error, "a camera needs a \"deviceId\" from 1 to 4294967295");
    }
    camera.deviceId = id.asUInt();
    camera.name = "Camera " + std::to_string(camera.deviceId);
    if (!readText(entry, "name", camera.name, error)) return false;
    const Json::Value& channels = Foundation::MemberOf(entry, "channels");
    if (!channels.isArray() || channels.empty()) {
        return fail(error, "a camera needs a non-empty \"channels\" array");
    }
    for (const Json::Value& channel : channels) {
        if (!channel.isInt() || channel.asInt() < 0) {
            return fail(error, "channels are integers from 0");
        }
        camera.channels.push_back(channel.asInt());
    }
    const Json::Value& events = Foundation::MemberOf(entry, "events");
    if (!events.isNull() && !events.isArray()) return fail(error, "\"events\" must be an array");
    for (const Json::Value& event : events) {
        CameraEvent made;
        if (!event.isObject() || !readText(event, "code", made.code, error) || made.code.empty()) {
            return fail(error, "an event needs a \"code\" text");
        }
        if (!readInt(event, "intervalMs", 0, 24 * 3600 * 1000, made.intervalMs, error))
            return false;
        made.intervalMs = std::max(made.intervalMs, Scenario::kMinIntervalMs);
        camera.events.push_back(made);
    }
    if (!readInt(entry, "pictureWidth", 1, Scenario::kMaxPictureSide, camera.pictureWidth, error) ||
        !readInt(entry, "pictureHeight", 1, Scenario::kMaxPictureSide, camera.pictureHeight,
                 error)) {
        return false;
    }
    const Json::Value& configs = Foundation::MemberOf(entry, "configs");
    if (!configs.isNull() && !configs.isObject())
        return fail(error, "\"configs\" must be an object");
    if (configs.isObject()) camera.configs = configs;
    return true;
}

}  // namespace

Scenario Scenario::embeddedDefault() {
    Scenario scenario;
    scenario.cameras = {defaultCamera(1, 0), defaultCamera(2, 1)};
    return scenario;
}

std::optional<Scenario> Scenario::parse(const std::string& text, std::string* error) {
    Json::Value root;
    if (!Foundation::ParseJson(text.c_str(), root) || !root.isObject()) {
        fail(error, "a scenario is a JSON object");
        return std::nullopt;
    }
    Scenario scenario = embeddedDefault();
    if (!readText(root, "customerName", scenario.customerName, error) ||
        !readText(root, "scopeName", scenario.scopeName, error) ||
        !readInt(root, "nodeCount", 0, 64, scenario.nodeCount, error)) {
        return std::nullopt;
    }
    const Json::Value& cameras = Foundation::MemberOf(root, "cameras");
    if (!cameras.isNull()) {
        if (!cameras.isArray()) {
            fail(error, "\"cameras\" must be an array");
            return std::nullopt;
        }
        scenario.cameras.clear();
        std::set<unsigned> ids;
        std::set<int> channels;
        for (const Json::Value& entry : cameras) {
            Camera camera;
            if (!readCamera(entry, camera, error)) return std::nullopt;
            if (!ids.insert(camera.deviceId).second) {
                fail(error, "device ids must be unique");
                return std::nullopt;
            }
            for (int channel : camera.channels) {
                if (!channels.insert(channel).second) {
                    fail(error, "channel " + std::to_string(channel) + " belongs to two cameras");
                    return std::nullopt;
                }
            }
            scenario.cameras.push_back(std::move(camera));
        }
    }
    return scenario;
}

Json::Value Scenario::describeCameras() const {
    Json::Value list(Json::arrayValue);
    for (const Camera& camera : cameras) {
        Json::Value entry;
        entry["deviceId"] = std::to_string(camera.deviceId);
        entry["name"] = camera.name;
        entry["channels"] = Json::Value(Json::arrayValue);
        for (int channel : camera.channels) entry["channels"].append(channel);
        entry["events"] = Json::Value(Json::arrayValue);
        for (const CameraEvent& event : camera.events) entry["events"].append(event.code);
        list.append(entry);
    }
    return list;
}

}  // namespace SimulatedHost
