// The host framework inside the service: the simulated host with its UI
// library, display manager, window events, customer information, device
// manager, stream manager and cameras, with Tamsel loaded from the
// service's own folder through its four exports. Client requests reach the
// module's method objects here. A client owns the attachments its calls
// made: what the module sends while it forwards an attachment's event goes
// to that client alone, and its attachments end when it leaves. Every other
// message of the module goes to every client of every running port, and a
// reply to its caller.
//
// Threads: the bridge is made and ended on the launcher's main thread, and
// every client call and every task of the module runs there, one at a
// time. Cameras deliver their events on threads of their own.
#ifndef PELLORY_BRIDGE_H
#define PELLORY_BRIDGE_H

#include <json/json.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pellory/client_session.h"
#include "pellory/display_methods.h"
#include "pellory/host_methods.h"
#include "pellory/wire_protocol.h"
#include "simulated_host/camera_devices.h"
#include "simulated_host/host.h"
#include "simulated_host/scenario.h"

namespace Pellory {

class MainThread;
class WebSocketService;

class Bridge {
public:
    /// Builds the host on the calling (main) thread with `scenario`, loads
    /// the module from `folder` and raises the host's start-up signals.
    Bridge(MainThread& mainThread, SimulatedHost::Scenario scenario, const std::string& folder);
    /// Ends the cameras' deliveries, raises the host's exit signal, releases
    /// the module's objects and unloads it.
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    /// The running services receive the module's messages.
    void addService(WebSocketService* service);
    void removeService(WebSocketService* service);

    /// A text frame of a client, from the service's I/O thread: read once,
    /// then a request answered on the main thread, or an error answered at
    /// once.
    void handleFrame(PendingCall call, std::string frame);
    /// A client left, from the service's I/O thread: its attachments end
    /// (on the main thread, after every call it made).
    void clientGone(ClientId client);

    /// The status of GET /health.
    std::string health();
    /// The live picture of a camera channel (GET /cameras/.../live.jpg), or
    /// null for a channel there is not; any thread.
    std::shared_ptr<const std::vector<unsigned char>> livePicture(unsigned deviceId, int channel) {
        return cameras.livePicture(deviceId, channel);
    }

    /// Sends `text` to every client of every running port, as one frame;
    /// any thread.
    void notifyClients(const std::string& text);
    /// Sends `text` to the one client `client`, wherever it is connected.
    void notifyClient(ClientId client, const std::string& text);
    /// The client whose call runs now (main thread), 0 for none.
    ClientId caller() const { return host.framework.caller; }
    /// Whether the module loaded with its four exports.
    bool moduleLoaded() const { return host.module.ready(); }

private:
    /// Every method the module published: [{"name", "params", "template"}].
    Json::Value describeMethods();
    void runRequest(const PendingCall& call, const Request& request, const std::string& frame);

    MainThread& mainThread;
    SimulatedHost::Host host;
    DisplayMethods display{host.ui, host.displayManager};
    SimulatedHost::CameraDevices cameras;
    /// The service's own methods ("host."), made once the host is assembled.
    const HostMethodTable hostMethods;

    std::mutex servicesMutex;  // guards services
    std::vector<WebSocketService*> services;
};

}  // namespace Pellory

#endif
