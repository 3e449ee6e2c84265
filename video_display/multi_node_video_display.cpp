/*
 * Builds and tears down the multi-node video display. The constructor subscribes to two of the
 * host's load-time signals. The destructor resets the node table, the background image and each
 * held service. CreateMultiNodeVideoDisplay hands a new display type to createImplObject, with
 * DeleteMultiNodeVideoDisplay as its deleter.
 */
#include "video_display/multi_node_video_display.h"

#include "module/host_calls.h"
#include "module/impl_factory.h"
#include "video_display/ui_calls.h"

namespace Tamsel {

using fastdelegate::MakeDelegate;

CMultiNodeVideoDisplay::CMultiNodeVideoDisplay(FerrinComponentInterface::HostContext* context)
    : hostContext(context) {
    // With a null context, the display has no subscriptions.
    if (!hostContext) return;
    // A host that throws has not connected that handler; the display lives on.
    containAtEdge([&] {
        connectSignal(*hostContext, "ImplComLoaded",
                      MakeDelegate<&CMultiNodeVideoDisplay::OnImplComLoaded>(this));
    });
    // Each connection is contained separately, so a failure to connect the first signal still lets
    // the second be tried.
    containAtEdge([&] {
        connectSignal(*hostContext, "PluginInitializedSignal",
                      MakeDelegate<&CMultiNodeVideoDisplay::OnPluginInitialized>(this));
    });
}

CMultiNodeVideoDisplay::~CMultiNodeVideoDisplay() {
    nodeTable.clear();
    backgroundImage.clear();
    customerInfo = {};
    realtimeStreamMgr = {};
    remoteDeviceMgr = {};
    winEventMgr = {};
    displayMgr = {};
}

void DeleteMultiNodeVideoDisplay(CMultiNodeVideoDisplay* display) { delete display; }

void CreateMultiNodeVideoDisplay(FerrinComponentInterface::HostContext* hostContext, void*) {
    createImplObject<CMultiNodeVideoDisplay>(hostContext, &DeleteMultiNodeVideoDisplay);
}

}  // namespace Tamsel
