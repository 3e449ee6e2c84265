// Following the host's signals, filling the display manager's slots and
// publishing the client methods.
#include <cstring>
#include <string>

#include "foundation/any.h"
#include "foundation/com_method.h"
#include "module/host_calls.h"
#include "video_display/multi_node_video_display.h"
#include "video_display/ui_calls.h"

namespace Tamsel {

using fastdelegate::guardedCall;
using fastdelegate::MakeDelegate;
using FerrinComponentInterface::HostContext;
using FerrinComponentInterface::ICustomerInfoSet;
using FerrinComponentInterface::IMultiNodeDisplayMgrSet;
using FerrinComponentInterface::IRealtimeStreamMgrSet;
using FerrinComponentInterface::IRemoteDeviceMgrSet;
using FerrinComponentInterface::IWinEventManagerSet;

namespace {

/// Exactly `expected`: the texts compared byte by byte, terminators included.
bool isExactly(const char* text, const char* expected) {
    // A null text never matches, so callers need no separate null check.
    return text && std::strcmp(text, expected) == 0;
}

}  // namespace

// Subscribes to the display-create signal and looks up customer information by the empty name.
// OnPluginInitialized later reads customerInfo when it looks up the stream manager.
void CMultiNodeVideoDisplay::OnImplComLoaded() {
    containAtEdge([&] {
        connectSignal(*hostContext, "UserDisplayCreateSignal",
                      MakeDelegate<&CMultiNodeVideoDisplay::OnUserDisplayCreate>(this));
        customerInfo = lookUpService<ICustomerInfoSet>(*hostContext, "");
    });
}

void CMultiNodeVideoDisplay::OnPluginInitialized() {
    containAtEdge([&] {
        // Without customer information, or with getScopeName unbound, the
        // scope name is empty: no stream manager is looked up.
        const char* scope = customerInfo ? guardedCall(customerInfo->getScopeName) : nullptr;
        const std::string scopeName = scope ? scope : "";
        if (scopeName.empty()) return;
        // The stream manager is looked up under the scope name. OnRemoteNotify forwards to it only
        // if it was found.
        realtimeStreamMgr = lookUpService<IRealtimeStreamMgrSet>(*hostContext, scopeName.c_str());
    });
}

// Acts only when the target is exactly "Customer". Interfaces are wired and methods published at
// once, while display creation is posted as a task carrying nodeCount.
void CMultiNodeVideoDisplay::OnUserDisplayCreate(const char* target, const char*,
                                                 const char* customer, int nodeCount) {
    containAtEdge([&] {
        if (!isExactly(target, "Customer")) return;
        WireHostInterfaces(customer);
        PublishMethods();
        postTask(&CMultiNodeVideoDisplay::CreateDisplay, Foundation::Tuple1<int>{nodeCount});
    });
}

bool CMultiNodeVideoDisplay::WireHostInterfaces(const char* customer) {
    // The window-event manager is looked up first, because two display slots are copied from it
    // below.
    winEventMgr = lookUpService<IWinEventManagerSet>(*hostContext, "");
    displayMgr = lookUpService<IMultiNodeDisplayMgrSet>(*hostContext, "");
    // A host that registered an empty pointer has no display manager to fill.
    if (!displayMgr) return false;

    IMultiNodeDisplayMgrSet& slots = *displayMgr;
    // Each slot becomes a delegate bound to this object.
    slots.relayout = MakeDelegate<&CMultiNodeVideoDisplay::Relayout>(this);
    slots.selectedViewId = MakeDelegate<&CMultiNodeVideoDisplay::onSelectedViewId>(this);
    slots.selectedViewHandle = MakeDelegate<&CMultiNodeVideoDisplay::onSelectedViewHandle>(this);
    slots.viewHandle = MakeDelegate<&CMultiNodeVideoDisplay::onViewHandle>(this);
    slots.selectView = MakeDelegate<&CMultiNodeVideoDisplay::SelectViewByIndex>(this);
    slots.nodeTotal = MakeDelegate<&CMultiNodeVideoDisplay::onNodeTotal>(this);
    slots.queryTrue = MakeDelegate<&CMultiNodeVideoDisplay::onQueryTrue>(this);
    slots.setViewValue = MakeDelegate<&CMultiNodeVideoDisplay::onSetViewValue>(this);
    slots.setViewValueFlag = MakeDelegate<&CMultiNodeVideoDisplay::onSetViewValueFlag>(this);
    slots.viewBounds = MakeDelegate<&CMultiNodeVideoDisplay::onViewBounds>(this);
    slots.viewAltBounds = MakeDelegate<&CMultiNodeVideoDisplay::onViewAltBounds>(this);
    slots.viewIdAt = MakeDelegate<&CMultiNodeVideoDisplay::onViewIdAt>(this);
    slots.nodeIndexOf = MakeDelegate<&CMultiNodeVideoDisplay::onNodeIndexOf>(this);
    slots.queryZero = MakeDelegate<&CMultiNodeVideoDisplay::onQueryZero>(this);
    // The two window-event slots are copied only when a window-event manager was found; otherwise
    // they keep what they already held.
    if (winEventMgr) {
        slots.winEventOpA = winEventMgr->winEventOpA;
        slots.winEventOpB = winEventMgr->winEventOpB;
    }
    slots.showNodeImage = MakeDelegate<&CMultiNodeVideoDisplay::OnShowNodeImage>(this);

    // A null customer is not "Lumacrest".
    if (!isExactly(customer, "Lumacrest")) return true;
    // Only for the one customer name checked above does the remote device manager's notify slot
    // point at OnRemoteNotify. The answer is true whether or not that manager was found.
    remoteDeviceMgr = lookUpService<IRemoteDeviceMgrSet>(*hostContext, "");
    if (remoteDeviceMgr) {
        remoteDeviceMgr->remoteNotify = MakeDelegate<&CMultiNodeVideoDisplay::OnRemoteNotify>(this);
    }
    return true;
}

// Answers true on every path. Each method object pairs a member function with its parameter names,
// so SetSplitRowAndCol takes "row" and then "col".
bool CMultiNodeVideoDisplay::PublishMethods() {
    using Foundation::MakeComMethod;
    using Display = CMultiNodeVideoDisplay;
    // Without registerMethod nothing is published, so no method object is made.
    if (hostContext->registerMethod.empty()) return true;
    // Passes each method object to registerMethod under its published name.
    const auto publish = [&](const char* name, Foundation::IComInterface* method) {
        registerMethod(*hostContext, name, method);
    };
    publish("SetSplitNum", MakeComMethod(this, &Display::SetSplitNum, "num"));
    publish("SetFullscreen", MakeComMethod(this, &Display::SetFullscreen));
    publish("ExitFullscreen", MakeComMethod(this, &Display::ExitFullscreen));
    publish("SetSplitRowAndCol", MakeComMethod(this, &Display::SetSplitRowAndCol, "row", "col"));
    publish("OpenPath", MakeComMethod(this, &Display::OpenPath, "path"));
    return true;
}

}  // namespace Tamsel
