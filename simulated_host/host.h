// The simulated host assembled in one place: the module as a host loads
// it, the host framework, its UI-controls library and the services the
// module looks up. The service, the tests, the fuzz targets and the
// benchmark all use it.
//
// The members are declared so that they end in the one safe order: the
// services first, then the framework, whose registry holds objects whose
// code lives in the module, and the module last. The device service
// (IRemoteDeviceMgrSet) is the user's: the service's cameras, or a test's
// double, declared after the Host so that it ends first.
#ifndef SIMULATED_HOST_HOST_H
#define SIMULATED_HOST_HOST_H

#include <memory>
#include <string>

#include "simulated_host/customer_info.h"
#include "simulated_host/device_manager.h"
#include "simulated_host/display_manager.h"
#include "simulated_host/host_framework.h"
#include "simulated_host/loaded_module.h"
#include "simulated_host/realtime_stream_manager.h"
#include "simulated_host/ui_library.h"
#include "simulated_host/window_event_manager.h"

namespace SimulatedHost {

struct Host {
    /// Loads the module in `moduleFile` through its four exports (see
    /// LoadedModule::besideProgram) and provides every service but the
    /// devices and the stream manager.
    explicit Host(const std::string& moduleFile) : module(moduleFile) {}
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    /// Provides the real-time stream manager under `scope`, as the scope
    /// that customer information names.
    RealtimeStreamManager& addStreamManager(const std::string& scope) {
        streamManager = std::make_unique<RealtimeStreamManager>(framework, scope);
        return *streamManager;
    }

    LoadedModule module;
    HostFramework framework;
    UiLibrary ui{framework};
    DisplayManager displayManager{framework, &ui.display};
    WindowEventManager windowEvents{framework};
    CustomerInfo customerInfo{framework};
    DeviceManager deviceManager{framework};
    std::unique_ptr<RealtimeStreamManager> streamManager;
};

}  // namespace SimulatedHost

#endif
