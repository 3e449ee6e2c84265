/*
 * Implements three of the service's host methods as free functions over the simulated host.
 * selectView checks for an integer index and hands it to the display manager's slot. trigger
 * checks the device id, channel and event code before asking the camera devices to deliver one
 * event. attachments lists, in order, what the caller attached. In the first two, every parameter
 * check runs before the host is touched, so a refused request changes nothing and ends as a
 * HostMethodError with kInvalidParams.
 */
#include "pellory/host_methods.h"

#include <optional>
#include <string>

#include "foundation/fast_delegate.h"
#include "pellory/wire_protocol.h"
#include "simulated_host/camera_devices.h"
#include "simulated_host/display_manager.h"

namespace Pellory {

Json::Value selectView(SimulatedHost::DisplayManager& displayManager, const Json::Value& params) {
    // Params that are not an object, including null for a request without "params", read as a
    // missing index and are refused.
    const Json::Value& index = params.isObject() ? params["index"] : Json::Value::nullSingleton();
    if (!index.isInt()) throw HostMethodError{kInvalidParams, "\"index\" must be an integer"};
    return fastdelegate::guardedCall(displayManager.slots.selectView, index.asInt(), 0);
}

Json::Value trigger(SimulatedHost::CameraDevices& cameras, const Json::Value& params) {
    const auto member = [&](const char* name) -> const Json::Value& {
        return params.isObject() ? params[name] : Json::Value::nullSingleton();
    };
    const Json::Value& deviceId = member("deviceId");
    unsigned device = 0;
    // A JSON unsigned is taken as it is. Text must be 1 to 10 decimal digits whose value fits in
    // 32 bits, so "4294967295" passes while "4294967296", "-1" and "" are refused. The ten-digit
    // limit keeps stoull from overflowing before the range check.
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
    const std::optional<int> delivered =
        cameras.trigger(device, member("channel").asInt(), member("code").asString(), &error);
    // trigger reports failure by returning no value and filling `error`, which becomes the message
    // of the invalid-params answer. Any returned count, zero included, is a success.
    if (!delivered) throw HostMethodError{kInvalidParams, error};
    Json::Value result(Json::objectValue);
    result["delivered"] = *delivered;
    return result;
}

Json::Value attachments(const SimulatedHost::CameraDevices& cameras,
                        SimulatedHost::ClientId caller) {
    Json::Value list(Json::arrayValue);
    // Entries keep the order attachmentsOf gives. A caller with no attachments gets an empty
    // array, not null.
    for (const auto& made : cameras.attachmentsOf(caller)) {
        Json::Value entry(Json::objectValue);
        entry["deviceId"] = made.deviceId;
        entry["channel"] = made.channel;
        entry["event"] = made.event;
        list.append(entry);
    }
    return list;
}

}  // namespace Pellory
