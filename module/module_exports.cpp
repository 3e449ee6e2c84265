/*
 * Defines the C entry points the host calls; each forwards to the ModuleRegistry singleton and
 * swallows every exception, and LoadImplObjects answers true even when a factory threw.
 */
#include "contract/module_exports.h"

#include "module/module_registry.h"

// Nothing thrown inside the module reaches the host.

extern "C" {

void CheckModule() {}

void InitModule(void* argument) {
    try {
        Tamsel::ModuleRegistry::instance().initializeOnce(argument);
    } catch (...) {
    }
}

bool LoadImplObjects(FerrinComponentInterface::HostContext* hostContext, void* reserved) {
    try {
        Tamsel::ModuleRegistry::instance().runFactories(hostContext, reserved);
    } catch (...) {
    }
    return true;
}

void ClearModule(void* argument) {
    try {
        // existing() keeps ClearModule from creating a registry only to clear it.
        if (Tamsel::ModuleRegistry* registry = Tamsel::ModuleRegistry::existing()) {
            registry->runClearHooks(argument);
            registry->releaseUnclaimed();
        }
    } catch (...) {
    }
}
}
