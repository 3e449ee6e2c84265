// The host of the fuzz targets: the simulated host with every service the
// module looks up, its UI library and its devices, and Tamsel loaded once
// through its four exports. Each input gets a fresh host, so that an input
// found by the fuzzer replays alone.
#ifndef FUZZ_FUZZ_HOST_H
#define FUZZ_FUZZ_HOST_H

#include <cstdlib>
#include <string>

#include "simulated_host/host.h"
#include "testing/remote_device_manager.h"

namespace FuzzHost {

/// The module, loaded on first use and kept for the whole run.
inline const SimulatedHost::LoadedModule& loadedModule() {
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

/// A fresh simulated host with the test double of the devices. The host
/// loads the module again, which only counts the loaded library up.
struct Host : SimulatedHost::Host {
    Host() : SimulatedHost::Host(SimulatedHost::LoadedModule::besideProgram("Tamsel")) {}

    TestUtil::RemoteDeviceManager devices{framework};

    /// LoadImplObjects and "ImplComLoaded": the subscriber publishes its
    /// methods for the customer "Customer".
    void load() {
        loadedModule().LoadImplObjects(&framework.context, nullptr);
        framework.raiseSignal("ImplComLoaded");
        framework.raiseSignal("PluginInitializedSignal");
    }

    /// The display creation signal and the build task for `nodeCount` nodes.
    void createDisplay(int nodeCount) {
        framework.raiseSignal("UserDisplayCreateSignal", "Customer", "", "Customer", nodeCount);
        framework.runTasks();
    }

    /// Calls a published method as the host serves a client request.
    std::string call(const char* name, const std::string& params) {
        std::string reply;
        const std::string request = "{\"id\":1,\"params\":" + params + "}";
        framework.callMethod(name, 1, request.c_str(), &reply);
        return reply;
    }
};

}  // namespace FuzzHost

#endif
