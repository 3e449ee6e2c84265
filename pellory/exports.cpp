// The service library's two functions, as the launcher calls them.
#include <map>
#include <memory>
#include <mutex>

#include "contract/service_library.h"
#include "pellory/bridge.h"
#include "pellory/client_session.h"
#include "pellory/main_thread.h"
#include "pellory/os_services.h"
#include "pellory/page_folder.h"
#include "pellory/scenario_file.h"
#include "pellory/web_socket_service.h"

#if defined(_WIN32)
#define PELLORY_EXPORT extern "C" __declspec(dllexport)
#else
#define PELLORY_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace Pellory {
namespace {

// The running ports and the one host they share. The host is made with the
// first port started and ended with the last port stopped, both on the
// launcher's main thread: never while the library is being unloaded.
struct Running {
    std::mutex mutex;
    std::unique_ptr<MainThread> mainThread;
    std::unique_ptr<Bridge> bridge;
    std::map<int, std::unique_ptr<WebSocketService>> services;

    // A program that unloads the library without stopping its ports leaves
    // them to the system: nothing is stopped or joined while the library is
    // being unloaded.
    ~Running() {
        if (!services.empty() || bridge) {
            for (auto& entry : services) entry.second.release();
            bridge.release();
            mainThread.release();
        }
    }

    void endHostWhenIdle() {
        if (!services.empty() || !bridge) return;
        // Work still queued on our own thread runs while the host exists.
        mainThread->finish();
        bridge.reset();
        mainThread.reset();
    }
};

Running& running() {
    static Running state;
    return state;
}

void warn(const std::string& text) {
    const std::string line = "Pellory: " + text + "\n";
    Platform::debugOutput(line.c_str());
}

}  // namespace
}  // namespace Pellory

/// Starts the service on address:port: 1 when it now serves there; 0 when
/// it cannot (an address that is not IPv4 loopback text, a port outside
/// 1..65535 or already started, a port taken). The third argument is not
/// read. The first start makes the host and loads the module, on the
/// calling thread, which from then on runs the host's work.
PELLORY_EXPORT int StartBrantel(const char* address, int port, void* /*reserved*/) {
    using namespace Pellory;
    try {
        Running& state = running();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.services.count(port)) return 0;
        const std::string allowed =
            Platform::environmentVariable("PELLORY_ALLOWED_ORIGINS").value_or("");
        const std::string hosts =
            Platform::environmentVariable("PELLORY_ALLOWED_HOSTS").value_or("");
        auto service = WebSocketService::listen(address, port, HttpPolicy(port, allowed, hosts));
        if (!service) return 0;
        if (!state.bridge) {
            const std::string folder = Platform::libraryFolder();
            std::string warning;
            SimulatedHost::Scenario scenario = loadScenario(folder, &warning);
            if (!warning.empty()) warn(warning);
            state.mainThread = std::make_unique<MainThread>();
            state.bridge = std::make_unique<Bridge>(*state.mainThread, std::move(scenario), folder);
            if (!state.bridge->moduleLoaded()) warn("Tamsel was not found in " + folder);
        }
        Bridge* bridge = state.bridge.get();
        WebSocketService::Handlers handlers;
        handlers.onFrame = [bridge](PendingCall call, std::string frame) {
            bridge->handleFrame(std::move(call), std::move(frame));
        };
        handlers.onClientGone = [bridge](ClientId client) { bridge->clientGone(client); };
        handlers.health = [bridge] { return bridge->health(); };
        // scripts/run --page DIR: the user's own page at /app/ on this origin.
        handlers.pages = std::make_shared<const PageFolder>(
            Platform::environmentVariable("PELLORY_PAGE_DIR").value_or(""));
        handlers.livePicture = [bridge](unsigned deviceId, int channel) {
            return bridge->livePicture(deviceId, channel);
        };
        if (!service->run(std::move(handlers))) {
            state.endHostWhenIdle();
            return 0;
        }
        bridge->addService(service.get());
        state.services[port] = std::move(service);
        return 1;
    } catch (...) {  // no thread, no memory: the service did not start
        return 0;
    }
}

/// Stops the service on `port`: every client is closed with a close frame,
/// and the call returns once the port's thread is gone. Stopping the last
/// port ends the host and unloads the module. A port not started is ignored.
PELLORY_EXPORT void StopBrantel(int port) {
    using namespace Pellory;
    try {
        Running& state = running();
        std::lock_guard<std::mutex> lock(state.mutex);
        auto found = state.services.find(port);
        if (found != state.services.end()) {
            std::unique_ptr<WebSocketService> service = std::move(found->second);
            state.services.erase(found);
            state.bridge->removeService(service.get());
            service->stop();
        }
        state.endHostWhenIdle();
    } catch (...) {
    }
}
