/*
 * Binds each slot of the multi-node display manager service, provided under scope "", to this
 * object. Each handler logs its call through the host and then answers the matching public field,
 * so a test sets what the display sees and reads back what it asked.
 */
#include "simulated_host/display_manager.h"

#include <string>

namespace SimulatedHost {

using fastdelegate::MakeDelegate;

// slots is bound from owner rather than host because host is declared after slots and is not yet
// initialized here; the slot assignments below write into the host-made service block the module
// queries.
DisplayManager::DisplayManager(HostFramework& owner, Tessaron::DisplayView* view)
    : displayView(view), slots(owner.provide<FerrinComponentInterface::IMultiNodeDisplayMgrSet>()),
      host(owner) {
    slots.getDisplayView = MakeDelegate<&DisplayManager::getDisplayView>(this);
    slots.getLastViewId = MakeDelegate<&DisplayManager::getLastViewId>(this);
    slots.getDisplayRect = MakeDelegate<&DisplayManager::getDisplayRect>(this);
    slots.enterFullscreen = MakeDelegate<&DisplayManager::enterFullscreen>(this);
    slots.exitFullscreen = MakeDelegate<&DisplayManager::exitFullscreen>(this);
    slots.nodesReady = MakeDelegate<&DisplayManager::nodesReady>(this);
    slots.nodeCreated = MakeDelegate<&DisplayManager::nodeCreated>(this);
}

Tessaron::DisplayView* DisplayManager::getDisplayView() {
    host.logCall("getDisplayView");
    return displayView;
}

int DisplayManager::getLastViewId() {
    host.logCall("getLastViewId");
    return lastViewId;
}

FerrinComponentInterface::Rect DisplayManager::getDisplayRect() {
    host.logCall("getDisplayRect");
    return displayRect;
}

// Logs the call and does nothing else; the fullscreen and onChange fields are not touched here.
void DisplayManager::enterFullscreen() { host.logCall("enterFullscreen"); }

bool DisplayManager::exitFullscreen() {
    host.logCall("exitFullscreen");
    return exitFullscreenResult;
}

// Both arguments go into the log entry in order: nodesReady(2, 0) logs "nodesReady 2 0".
void DisplayManager::nodesReady(int count, int second) {
    host.logCall("nodesReady " + std::to_string(count) + " " + std::to_string(second));
}

void DisplayManager::nodeCreated(int index, int second) {
    host.logCall("nodeCreated " + std::to_string(index) + " " + std::to_string(second));
}

}  // namespace SimulatedHost
