#include "pellory/host_methods.h"

#include "foundation/fast_delegate.h"
#include "pellory/wire_protocol.h"
#include "simulated_host/camera_devices.h"
#include "simulated_host/display_manager.h"

namespace Pellory {

Json::Value selectView(SimulatedHost::DisplayManager& displayManager, const Json::Value& params) {
    const Json::Value& index = params.isObject() ? params["index"] : Json::Value::nullSingleton();
    if (!index.isInt()) throw HostMethodError{kInvalidParams, "\"index\" must be an integer"};
    return fastdelegate::guardedCall(displayManager.slots.selectView, index.asInt(), 0);
}

Json::Value attachments(const SimulatedHost::CameraDevices& cameras,
                        SimulatedHost::ClientId caller) {
    Json::Value list(Json::arrayValue);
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
