// The host of the fuzz targets: the simulated host with every service the
// module looks up, its UI library and its devices, and Tamsel loaded once
// through its four exports. Each input gets a fresh host, so that an input
// found by the fuzzer replays alone.
#ifndef FUZZ_FUZZ_HOST_H
#define FUZZ_FUZZ_HOST_H

#include <cstdlib>
#include <string>

#include "simulated_host/customer_info.h"
#include "simulated_host/device_manager.h"
#include "simulated_host/display_manager.h"
#include "simulated_host/host_framework.h"
#include "simulated_host/loaded_module.h"
#include "simulated_host/realtime_stream_manager.h"
#include "simulated_host/remote_device_manager.h"
#include "simulated_host/ui_library.h"
#include "simulated_host/window_event_manager.h"

namespace FuzzHost {

/// The module, loaded on first use and kept for the whole run.
inline const SimulatedHost::LoadedModule& Module() {
    static const SimulatedHost::LoadedModule* module = [] {
        // "OpenPath" finds no opener to start: the search path is empty.
        setenv("PATH", "/nonexistent", 1);
        auto* loaded =
            new SimulatedHost::LoadedModule(SimulatedHost::LoadedModule::besideProgram("Tamsel"));
        if (!loaded->ready()) std::abort();
        return loaded;
    }();
    return *module;
}

struct Host {
    SimulatedHost::HostFramework host;
    SimulatedHost::UiLibrary ui{host};
    SimulatedHost::DisplayManager displayManager{host, &ui.display};
    SimulatedHost::WindowEventManager windowEvents{host};
    SimulatedHost::CustomerInfo customer{host};
    SimulatedHost::RemoteDeviceManager devices{host};
    SimulatedHost::DeviceManager deviceManager{host};

    /// LoadImplObjects and "ImplComLoaded": the subscriber publishes its
    /// methods for the customer "Customer".
    void load() {
        Module().LoadImplObjects(&host.context, nullptr);
        host.raiseSignal("ImplComLoaded");
        host.raiseSignal("PluginInitializedSignal");
    }

    /// The display creation signal and the build task for `nodeCount` nodes.
    void createDisplay(int nodeCount) {
        host.raiseSignal("UserDisplayCreateSignal", "Customer", "", "Customer", nodeCount);
        host.runTasks();
    }

    /// Calls a published method as the host serves a client request.
    std::string call(const char* name, const std::string& params) {
        std::string reply;
        const std::string request = "{\"id\":1,\"params\":" + params + "}";
        host.callMethod(name, 1, request.c_str(), &reply);
        return reply;
    }
};

}  // namespace FuzzHost

#endif
