// The service's own methods, whose names begin with "host.". Each one runs
// on the main thread, like the module's methods, and answers a JSON value
// that goes back as {"id": <id>, "result": <value>}. The bridge, where the
// service is put together, lists them all in one table (Bridge's
// constructor); a method reaches only what its entry hands it.
#ifndef PELLORY_HOST_METHODS_H
#define PELLORY_HOST_METHODS_H

#include <json/json.h>

#include <functional>
#include <map>
#include <string>

#include "simulated_host/host_framework.h"

namespace SimulatedHost {
class CameraDevices;
class DisplayManager;
}  // namespace SimulatedHost

namespace Pellory {

/// Thrown by a host method to answer an error frame instead of a result
/// (kInvalidParams for parameters it cannot use).
struct HostMethodError {
    int code;
    std::string message;
};

/// `params` is the request's "params" object, or null when it had none.
using HostMethod = std::function<Json::Value(const Json::Value& params)>;

/// The service's methods by name.
using HostMethodTable = std::map<std::string, HostMethod>;

/// "host.selectView": the host selects a node by index through its display
/// manager, as its own user interface does: {"index": n} -> what the
/// display answers.
Json::Value selectView(SimulatedHost::DisplayManager& displayManager, const Json::Value& params);

/// "host.trigger": a camera delivers one event now, the way a client's own
/// tests get an event without waiting for the cameras' timers:
/// {"deviceId": n, "channel": n, "code": "Snapshot"} -> {"delivered": the
/// number of attachments that get it}. The device id may also be given as
/// the text host.devices lists.
Json::Value trigger(SimulatedHost::CameraDevices& cameras, const Json::Value& params);

/// "host.attachments": the attachments `caller` made, in the order made:
/// [{"deviceId": 0, "channel": 0, "event": "All"}, ...].
Json::Value attachments(const SimulatedHost::CameraDevices& cameras,
                        SimulatedHost::ClientId caller);

}  // namespace Pellory

#endif
