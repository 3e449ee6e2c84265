// The body every factory shares: create the object, wrap it with its
// deleter, and register an Any holding the pointer under the class's type
// name. An object the host does not take (registerObject unbound, or
// throwing) may still have its signal handlers connected, so it is kept
// until ClearModule or the module's unloading rather than destroyed under
// them; without connectSignal it is destroyed before the factory returns.
#ifndef MODULE_IMPL_FACTORY_H
#define MODULE_IMPL_FACTORY_H

#include "contract/host_context.h"
#include "foundation/any.h"
#include "foundation/shared_ptr.h"
#include "module/module_registry.h"
#include "module/type_name.h"

namespace Tamsel {

template <class T>
void createImplObject(FerrinComponentInterface::HostContext* hostContext, void (*deleter)(T*)) {
    if (!hostContext) return;
    Foundation::CSharedPtr<T> object(new T(hostContext), deleter);
    Foundation::Any registered(object);
    if (hostContext->registerObject.empty()) {
        // Without connectSignal nothing can reach the object: it goes now.
        if (!hostContext->connectSignal.empty()) {
            ModuleRegistry::instance().keepUntilUnload(registered);
        }
        return;
    }
    try {
        hostContext->registerObject("", typeNameOf<T>(), registered);
    } catch (...) {
        // The object's handlers may already be connected: it must outlive them.
        ModuleRegistry::instance().keepUntilUnload(registered);
        throw;
    }
}

}  // namespace Tamsel

#endif
