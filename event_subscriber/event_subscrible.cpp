#include "event_subscriber/event_subscrible.h"

#include <cstring>

#include "foundation/any.h"
#include "foundation/com_method.h"
#include "module/host_calls.h"
#include "module/impl_factory.h"

namespace Tamsel {

using FerrinComponentInterface::HostContext;
using FerrinComponentInterface::ICustomerInfoSet;
using FerrinComponentInterface::IDeviceManagerSet;
using FerrinComponentInterface::IRemoteDeviceMgrSet;

namespace {

/// Connects `handler` for `signal`. A host that throws has not connected
/// it; the object lives on unconnected.
void connect(HostContext* context, const char* signal, fastdelegate::FastDelegate0<void> handler) {
    try {
        connectSignal(*context, signal, handler);
    } catch (...) {
    }
}

}  // namespace

CEventSubscrible::CEventSubscrible(HostContext* context) : hostContext(context) {
    connect(hostContext, "ImplComLoaded",
            fastdelegate::MakeDelegate<&CEventSubscrible::OnImplComLoaded>(this));
}

void CEventSubscrible::OnImplComLoaded() {
    try {
        remoteDeviceMgr = lookUpService<IRemoteDeviceMgrSet>(*hostContext);
        deviceManager = lookUpService<IDeviceManagerSet>(*hostContext);
        customerInfo = lookUpService<ICustomerInfoSet>(*hostContext);
        // Without all three services the published methods could do nothing.
        if (!remoteDeviceMgr || !deviceManager || !customerInfo) return;
        const char* customer = fastdelegate::guardedCall(customerInfo->getCustomerName);
        if (customer == nullptr || std::strcmp(customer, "Customer") != 0) return;
        PublishMethods();
        connect(hostContext, "localFuncOPExitSignal",
                fastdelegate::MakeDelegate<&CEventSubscrible::OnLocalFuncOPExit>(this));
    } catch (...) {
        // A failed look-up ends the handler here; the references taken stay.
    }
}

void CEventSubscrible::PublishMethods() {
    // A method object is made only for a host that takes it: it owns them.
    if (hostContext->registerMethod.empty()) return;
    registerMethod(
        *hostContext, "SubscribeEvent",
        Foundation::MakeComMethod(this, &CEventSubscrible::SubscribeEvent, "channel", "event"));
    registerMethod(
        *hostContext, "UnSubscribeEvent",
        Foundation::MakeComMethod(this, &CEventSubscrible::UnSubscribeEvent, "channel", "event"));
    registerMethod(
        *hostContext, "GetDeviceConfig",
        Foundation::MakeComMethod(this, &CEventSubscrible::GetDeviceConfig, "deviceID", "name"));
}

void CEventSubscrible::OnLocalFuncOPExit() {
    try {
        UnSubscribeEvent(-1, "All");
    } catch (...) {
    }
}

void DeleteEventSubscrible(CEventSubscrible* object) { delete object; }

void CreateEventSubscrible(HostContext* hostContext, void* /*reserved*/) {
    createImplObject<CEventSubscrible>(hostContext, &DeleteEventSubscrible);
}

}  // namespace Tamsel
