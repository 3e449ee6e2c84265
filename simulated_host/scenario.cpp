/*
 * Turns scenario JSON text into a Scenario and answers lookups on it. parseStrictly first builds a
 * JsonCpp tree and reports syntax faults by line and column. ScenarioReader then walks the tree,
 * checking member names, ranges and uniqueness, and stops at the first fault with its dotted path.
 * Parsing starts from embeddedDefault, so members that are left out keep the default values. The
 * Scenario methods then find cameras, map display nodes to channels and list cameras for the
 * service.
 */
#include "simulated_host/scenario.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "foundation/json_io.h"

namespace SimulatedHost {

namespace {

/// The configurations a camera answers unless its scenario lists its own.
Json::Value defaultConfigs(const Camera& camera) {
    // Reads the camera's final channels, picture fields and events, so it must run after they are
    // set. IntervalMs appears only when the camera has a Snapshot event.
    Json::Value general;
    general["Name"] = camera.name;
    general["DeviceID"] = camera.deviceId;
    general["Channels"] = Json::Value(Json::arrayValue);
    for (int channel : camera.channels) general["Channels"].append(channel);
    Json::Value snap;
    snap["Format"] = formatName(camera.pictureFormat);
    snap["Width"] = camera.pictureWidth;
    snap["Height"] = camera.pictureHeight;
    snap["Quality"] = camera.pictureQuality;
    if (const CameraEvent* snapshot = camera.event("Snapshot")) {
        snap["IntervalMs"] = snapshot->intervalMs;
    }
    Json::Value configs(Json::objectValue);
    configs["General"] = general;
    configs["Snap"] = snap;
    return configs;
}

// Example: id 2 with channels {2, 3} gives "Camera 2", with snapshots every 3000 ms and picture
// comparisons every 10000 ms; its picture fields keep the Camera defaults.
Camera defaultCamera(unsigned deviceId, std::vector<int> channels) {
    Camera camera;
    camera.deviceId = deviceId;
    camera.name = "Camera " + std::to_string(deviceId);
    camera.channels = std::move(channels);
    camera.events = {{"Snapshot", 3000}, {"CitizenPictureCompare", 10000}};
    camera.configs = defaultConfigs(camera);
    return camera;
}

/// A value as an error message shows it: scalars as written, short.
std::string shown(const Json::Value& value) {
    // Containers and null become words, so messages stay short. Scalars are written compactly and
    // cut to 37 characters plus "..." when longer than 40.
    if (value.isObject()) return "an object";
    if (value.isArray()) return "an array";
    if (value.isNull()) return "null";
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    std::string text = Json::writeString(writer, value);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

/// Reads one scenario document, remembering the first fault with the path
/// of the member where it lies.
class ScenarioReader {
public:
    // Callers return as soon as a check fails, so this keeps the first fault found.
    std::string error;

    bool fail(const std::string& path, const std::string& reason) {
        // An empty path means the root, e.g. "the scenario: must be an object, not an array".
        error = (path.empty() ? "the scenario" : path) + ": " + reason;
        return false;
    }

    // member("cameras[1]", "events") gives "cameras[1].events"; at the root it gives just
    // "events".
    static std::string member(const std::string& path, const char* name) {
        return path.empty() ? name : path + "." + name;
    }
    static std::string element(const std::string& path, Json::ArrayIndex index) {
        return path + "[" + std::to_string(index) + "]";
    }

    /// `value` is an object with no member but the known ones.
    bool object(const Json::Value& value, const std::string& path,
                std::initializer_list<const char*> known) {
        if (!value.isObject()) return fail(path, "must be an object, not " + shown(value));
        // Only the first unknown name is reported, followed by every known name, comma-separated.
        for (const std::string& name : value.getMemberNames()) {
            if (std::none_of(known.begin(), known.end(),
                             [&](const char* k) { return name == k; })) {
                std::string list;
                for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
                return fail(member(path, name.c_str()), "unknown member (known: " + list + ")");
            }
        }
        return true;
    }

    bool array(const Json::Value& value, const std::string& path, bool nonEmpty) {
        if (!value.isArray()) return fail(path, "must be an array, not " + shown(value));
        if (nonEmpty && value.empty()) return fail(path, "must not be empty");
        return true;
    }

    /// An integer from low to high; a member left out keeps `out`.
    bool integer(const Json::Value& object, const std::string& path, const char* name,
                 long long low, long long high, long long& out, bool required = false) {
        const Json::Value& value = Foundation::memberOf(object, name);
        const std::string at = member(path, name);
        // A null member counts as left out, unless it is required.
        if (value.isNull() && !required) return true;
        // isInt64 rejects fractions and text. Example: "pictureQuality": 150 gives
        // "...pictureQuality: must be an integer from 1 to 100, not 150".
        if (!value.isInt64() || value.asInt64() < low || value.asInt64() > high) {
            return fail(at, "must be an integer from " + std::to_string(low) + " to " +
                                std::to_string(high) + ", not " + shown(value));
        }
        // out changes only when the value passes.
        out = value.asInt64();
        return true;
    }
    bool integer(const Json::Value& object, const std::string& path, const char* name, int low,
                 int high, int& out) {
        // wide starts from out, so a member that is left out keeps its value. The int bounds make
        // the narrowing cast keep the value.
        long long wide = out;
        if (!integer(object, path, name, low, high, wide)) return false;
        out = static_cast<int>(wide);
        return true;
    }

    bool text(const Json::Value& object, const std::string& path, const char* name,
              std::string& out, bool required = false) {
        const Json::Value& value = Foundation::memberOf(object, name);
        // An optional member may be empty text; a required one must not be.
        if (value.isNull() && !required) return true;
        if (!value.isString()) return fail(member(path, name), "must be text, not " + shown(value));
        out = value.asString();
        if (required && out.empty()) return fail(member(path, name), "must not be empty");
        return true;
    }

    bool camera(const Json::Value& entry, const std::string& path, Camera& camera) {
        if (!object(entry, path,
                    {"deviceId", "name", "channels", "events", "configs", "pictureWidth",
                     "pictureHeight", "pictureFormat", "pictureQuality"})) {
            return false;
        }
        long long id = 0;
        // deviceId is required and must fit in 32 unsigned bits.
        if (!integer(entry, path, "deviceId", 1, 4294967295LL, id, true)) return false;
        camera.deviceId = static_cast<unsigned>(id);
        // The default name is set before reading "name", so leaving "name" out keeps "Camera
        // <id>".
        camera.name = "Camera " + std::to_string(camera.deviceId);
        if (!text(entry, path, "name", camera.name)) return false;

        const std::string channelsPath = member(path, "channels");
        const Json::Value& channels = Foundation::memberOf(entry, "channels");
        // A null channels member is no array, so channels is required and must not be empty.
        if (!array(channels, channelsPath, true)) return false;
        for (Json::ArrayIndex i = 0; i < channels.size(); ++i) {
            const Json::Value& channel = channels[i];
            // isInt rejects values beyond the int range; negatives are rejected here.
            if (!channel.isInt() || channel.asInt() < 0) {
                return fail(element(channelsPath, i),
                            "must be an integer from 0 to 2147483647, not " + shown(channel));
            }
            // This catches repeats within one camera; repeats across cameras are checked in
            // scenario().
            if (camera.hasChannel(channel.asInt())) {
                return fail(element(channelsPath, i),
                            "channel " + std::to_string(channel.asInt()) + " is listed twice");
            }
            camera.channels.push_back(channel.asInt());
        }

        const std::string eventsPath = member(path, "events");
        const Json::Value& events = Foundation::memberOf(entry, "events");
        // Events are optional; a null value has size 0, so the loop below does not run.
        if (!events.isNull() && !array(events, eventsPath, false)) return false;
        for (Json::ArrayIndex i = 0; i < events.size(); ++i) {
            const std::string at = element(eventsPath, i);
            CameraEvent made;
            // code is required and must not be empty; a missing intervalMs keeps the 3000 ms
            // default.
            if (!object(events[i], at, {"code", "intervalMs"}) ||
                !text(events[i], at, "code", made.code, true) ||
                !integer(events[i], at, "intervalMs", Scenario::kMinIntervalMs,
                         Scenario::kMaxIntervalMs, made.intervalMs)) {
                return false;
            }
            // Each event code may appear once per camera.
            if (camera.event(made.code)) {
                return fail(member(at, "code"), "\"" + made.code + "\" is listed twice");
            }
            camera.events.push_back(made);
        }

        // format is seeded with the current name, so leaving it out keeps JPEG. The later match is
        // case-sensitive, so "jpeg" is rejected.
        std::string format = formatName(camera.pictureFormat);
        if (!integer(entry, path, "pictureWidth", 1, Scenario::kMaxPictureSide,
                     camera.pictureWidth) ||
            !integer(entry, path, "pictureHeight", 1, Scenario::kMaxPictureSide,
                     camera.pictureHeight) ||
            !integer(entry, path, "pictureQuality", 1, 100, camera.pictureQuality) ||
            !text(entry, path, "pictureFormat", format)) {
            return false;
        }
        if (auto named = formatNamed(format)) {
            camera.pictureFormat = *named;
        } else {
            return fail(member(path, "pictureFormat"),
                        "must be \"JPEG\" or \"BMP\", not \"" + format + "\"");
        }

        const Json::Value& configs = Foundation::memberOf(entry, "configs");
        if (!configs.isNull() && !configs.isObject()) {
            return fail(member(path, "configs"), "must be an object, not " + shown(configs));
        }
        // Given configs replace the defaults entirely. Otherwise the defaults are built now, from
        // the picture fields and events read above.
        camera.configs = configs.isObject() ? configs : defaultConfigs(camera);
        return true;
    }

    bool scenario(const Json::Value& root, Scenario& scenario) {
        // nodeCount may be 0 to 64; the names may be empty.
        if (!object(root, "",
                    {"customerName", "scopeName", "nodeCount", "cameras", "nodeCameras"}) ||
            !text(root, "", "customerName", scenario.customerName) ||
            !text(root, "", "scopeName", scenario.scopeName) ||
            !integer(root, "", "nodeCount", 0, Scenario::kMaxNodes, scenario.nodeCount)) {
            return false;
        }
        const Json::Value& cameras = Foundation::memberOf(root, "cameras");
        // A "cameras" array, even an empty one, replaces the default cameras entirely; an empty
        // one leaves no cameras.
        if (!cameras.isNull()) {
            if (!array(cameras, "cameras", false)) return false;
            scenario.cameras.clear();
            // owners keeps the first device per channel. Example: camera 1 with [0, 1] and then
            // camera 2 with [1] gives "cameras[1].channels[0]: channel 1 belongs to device 1
            // already".
            std::map<int, unsigned> owners;  // channel -> device
            for (Json::ArrayIndex i = 0; i < cameras.size(); ++i) {
                const std::string at = element("cameras", i);
                Camera made;
                if (!camera(cameras[i], at, made)) return false;
                // Duplicate device ids are reported before any channel clash in the same entry.
                for (const Camera& other : scenario.cameras) {
                    if (other.deviceId == made.deviceId) {
                        return fail(member(at, "deviceId"),
                                    "device " + std::to_string(made.deviceId) + " is listed twice");
                    }
                }
                for (std::size_t c = 0; c < made.channels.size(); ++c) {
                    auto owner = owners.emplace(made.channels[c], made.deviceId);
                    if (!owner.second) {
                        return fail(element(member(at, "channels"), static_cast<unsigned>(c)),
                                    "channel " + std::to_string(made.channels[c]) +
                                        " belongs to device " +
                                        std::to_string(owner.first->second) + " already");
                    }
                }
                scenario.cameras.push_back(std::move(made));
            }
        }
        // nodeCameras is read after cameras, so each entry is checked against the final camera
        // list, which is the default one when "cameras" is left out.
        const Json::Value& nodes = Foundation::memberOf(root, "nodeCameras");
        if (!nodes.isNull() && !array(nodes, "nodeCameras", false)) return false;
        for (Json::ArrayIndex i = 0; i < nodes.size(); ++i) {
            const std::string at = element("nodeCameras", i);
            long long deviceId = 0, channel = 0;
            NodeCamera node;
            if (!object(nodes[i], at, {"deviceId", "channel"}) ||
                !integer(nodes[i], at, "deviceId", 1, 4294967295LL, deviceId, true) ||
                !integer(nodes[i], at, "channel", 0, 2147483647LL, channel, true)) {
                return false;
            }
            node.deviceId = static_cast<unsigned>(deviceId);
            node.channel = static_cast<int>(channel);
            // The pair must name a channel of that very device, not just any known channel.
            if (!scenario.camera(node.deviceId, node.channel)) {
                return fail(at, "device " + std::to_string(node.deviceId) + " has no channel " +
                                    std::to_string(node.channel));
            }
            scenario.nodeCameras.push_back(node);
        }
        return true;
    }
};

/// Parses JSON text strictly (no comments, nothing after the value, no
/// member twice); the reason names the line and column of the fault.
bool parseStrictly(const std::string& text, Json::Value& root, std::string& reason) {
    // The strict settings reject comments, trailing text and repeated keys. JsonCpp throws when
    // nesting passes stackLimit, and that is caught below.
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["allowComments"] = false;
    builder["failIfExtra"] = true;
    builder["rejectDupKeys"] = true;
    builder["stackLimit"] = 64;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        if (reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return true;
    } catch (const std::exception&) {
        // Any exception thrown while parsing is reported as excessive depth.
        reason = "the scenario is nested more than 64 levels deep";
        return false;
    }
    // JsonCpp writes "* Line L, Column C\n  <what>\n" for each fault; the
    // first one is reported.
    int line = 0, column = 0;
    const auto message = errors.find("\n  ");
    const auto end = errors.find('\n', message + 3);
    std::string what =
        message == std::string::npos ? "" : errors.substr(message + 3, end - message - 3);
    if (!what.empty() && what.back() == '.') what.pop_back();
    if (std::sscanf(errors.c_str(), "* Line %d, Column %d", &line, &column) == 2) {
        reason = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                 (what.empty() ? "not JSON" : what);
    } else {
        // Without a line and column header, only "not JSON" is reported.
        reason = "not JSON";
    }
    return false;
}

}  // namespace

// Returns the first event with that code, or null.
const CameraEvent* Camera::event(const std::string& code) const {
    for (const CameraEvent& candidate : events) {
        if (candidate.code == code) return &candidate;
    }
    return nullptr;
}

bool Camera::hasChannel(int channel) const {
    return std::find(channels.begin(), channels.end(), channel) != channels.end();
}

// Names and nodeCount keep their Scenario defaults: "Customer", "Local" and 16 nodes.
Scenario Scenario::embeddedDefault() {
    Scenario scenario;
    scenario.cameras = {defaultCamera(1, {0, 1}), defaultCamera(2, {2, 3})};
    return scenario;
}

std::optional<Scenario> Scenario::parse(const std::string& text, std::string* error) {
    Json::Value root;
    std::string reason;
    // The reader fills in the default, so every member left out keeps the default's value.
    Scenario scenario = embeddedDefault();
    ScenarioReader reader;
    if (!parseStrictly(text, root, reason)) {
        if (error) *error = reason;
        return std::nullopt;
    }
    if (!reader.scenario(root, scenario)) {
        if (error) *error = reader.error;
        return std::nullopt;
    }
    return scenario;
}

// Both the device id and the channel must match; a known device without that channel gives null.
const Camera* Scenario::camera(unsigned deviceId, int channel) const {
    for (const Camera& candidate : cameras) {
        if (candidate.deviceId == deviceId && candidate.hasChannel(channel)) return &candidate;
    }
    return nullptr;
}

std::optional<NodeCamera> Scenario::cameraOfNode(int index) const {
    if (index < 0) return std::nullopt;
    // The list wraps: with three entries, node 4 shows entry 1.
    if (!nodeCameras.empty())
        return nodeCameras[static_cast<std::size_t>(index) % nodeCameras.size()];
    // Without an explicit list, every camera's channels are flattened in order. For the default
    // that is (1,0), (1,1), (2,2), (2,3), so node 5 shows (1,1).
    std::vector<NodeCamera> all;
    for (const Camera& camera : cameras) {
        for (int channel : camera.channels) all.push_back({camera.deviceId, channel});
    }
    // There are no channels at all when the scenario has no cameras.
    if (all.empty()) return std::nullopt;
    return all[static_cast<std::size_t>(index) % all.size()];
}

Json::Value Scenario::describeCameras() const {
    Json::Value list(Json::arrayValue);
    for (const Camera& camera : cameras) {
        Json::Value entry;
        // deviceId is written as decimal text while channels stay numbers; quality and configs are
        // not listed.
        entry["deviceId"] = std::to_string(camera.deviceId);
        entry["name"] = camera.name;
        entry["channels"] = Json::Value(Json::arrayValue);
        for (int channel : camera.channels) entry["channels"].append(channel);
        entry["events"] = Json::Value(Json::arrayValue);
        for (const CameraEvent& event : camera.events) entry["events"].append(event.code);
        entry["pictureWidth"] = camera.pictureWidth;
        entry["pictureHeight"] = camera.pictureHeight;
        entry["pictureFormat"] = formatName(camera.pictureFormat);
        list.append(entry);
    }
    return list;
}

}  // namespace SimulatedHost
