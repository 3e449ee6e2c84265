/*
 * Turns the simulated host's UI library and display manager into JSON for clients, and sends
 * client inputs to the view that shows a node. display builds the picture from the shown views,
 * the surface elements and the manager's slots; input finds the shown view for a node index and
 * delivers an event to it. After watch, any change of either object calls changed, which posts at
 * most one sendIfChanged through the poster. That task renders a host.displayChanged message and
 * broadcasts it only when its text differs from the last one sent; the shared self pointer lets a
 * task that runs later see that the object is gone.
 */
#include "pellory/display_methods.h"

#include <utility>

#include "foundation/json_io.h"
#include "pellory/host_methods.h"
#include "pellory/wire_protocol.h"
#include "simulated_host/display_manager.h"
#include "simulated_host/ui_library.h"

namespace Pellory {

namespace {

// Zero or negative width or height counts as hidden, and hidden views and elements are left out of
// the picture.
bool isShown(const SimulatedHost::Geometry& g) { return g.w > 0 && g.h > 0; }

void putGeometry(Json::Value& into, const SimulatedHost::Geometry& g) {
    into["x"] = g.x;
    into["y"] = g.y;
    into["w"] = g.w;
    into["h"] = g.h;
}

Json::Value geometryValue(const SimulatedHost::Geometry& g) {
    Json::Value value(Json::objectValue);
    putGeometry(value, g);
    return value;
}

// Example: left 10, top 20, right 110, bottom 70 gives x 10, y 20, w 100, h 50.
SimulatedHost::Geometry fromRect(const FerrinComponentInterface::Rect& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

Json::Value elementValue(const SimulatedHost::UiElement& element) {
    Json::Value value(Json::objectValue);
    value["name"] = element.name;
    value["class"] = element.className;
    putGeometry(value, element.geometry);
    if (element.hasColor) {
        Json::Value color(Json::arrayValue);
        for (float part : element.color) color.append(part);
        value["color"] = color;
    } else {
        // An explicit null keeps the "color" key in every element.
        value["color"] = Json::Value();
    }
    if (!element.imageFile.empty()) value["imageFile"] = element.imageFile;
    value["shown"] = element.shown;
    return value;
}

/// The last element of `className` made on the display's surface, or null.
const SimulatedHost::UiElement* surfaceElement(const SimulatedHost::UiLibrary& ui,
                                               const std::string& className) {
    // Iterating in reverse picks the most recently made element.
    for (auto it = ui.elements.rbegin(); it != ui.elements.rend(); ++it) {
        if (it->owner == "surface" && it->className == className) return &*it;
    }
    return nullptr;
}

// A name that is not a string or not in the table returns false and leaves input untouched.
bool parseInput(const Json::Value& name, SimulatedHost::UserInput& input) {
    using SimulatedHost::UserInput;
    static const std::pair<const char*, UserInput> kInputs[] = {
        {"click", UserInput::Click},
        {"doubleClick", UserInput::DoubleClick},
        {"restore", UserInput::Restore},
        {"leaveFullscreen", UserInput::LeaveFullscreen},
    };
    if (!name.isString()) return false;
    for (const auto& known : kInputs) {
        if (name.asString() == known.first) {
            input = known.second;
            return true;
        }
    }
    return false;
}

}  // namespace

DisplayMethods::DisplayMethods(SimulatedHost::UiLibrary& library,
                               SimulatedHost::DisplayManager& manager)
    : ui(library), displayManager(manager), self(std::make_shared<DisplayMethods*>(this)) {}

DisplayMethods::~DisplayMethods() {
    // Both callbacks capture this, so they are cleared before the object goes.
    ui.onChange = nullptr;
    displayManager.onChange = nullptr;
}

int DisplayMethods::nodeIndexOf(int viewId) const {
    // An unbound slot would answer 0, which names the first node.
    if (displayManager.slots.nodeIndexOf.empty() || viewId == -1) return -1;
    return displayManager.slots.nodeIndexOf(viewId);
}

Json::Value DisplayMethods::display() const {
    Json::Value picture(Json::objectValue);
    picture["area"] = geometryValue(ui.display.geometry);
    picture["hostArea"] = geometryValue(fromRect(displayManager.displayRect));
    picture["fullscreen"] = displayManager.fullscreen;

    const SimulatedHost::UiElement* background = surfaceElement(ui, "FilledRegShape");
    picture["background"] =
        background && isShown(background->geometry) ? elementValue(*background) : Json::Value();
    const SimulatedHost::UiElement* frame = surfaceElement(ui, "FrameRegShape");
    const bool frameShown = frame && isShown(frame->geometry);
    picture["selectionFrame"] = frameShown ? elementValue(*frame) : Json::Value();

    Json::Value views(Json::arrayValue);
    Json::Value nodes(Json::arrayValue);
    for (const SimulatedHost::UiNodeView& view : ui.views) {
        if (!isShown(view.geometry)) continue;
        Json::Value shown(Json::objectValue);
        shown["name"] = view.name;
        shown["id"] = view.windowObject.viewId;
        putGeometry(shown, view.geometry);
        // Every shown view is listed; only views with a node index of 0 or more also go into
        // nodes, with a null camera until showCameras has run.
        const int index = nodeIndexOf(view.windowObject.viewId);
        shown["nodeIndex"] = index;
        Json::Value elements(Json::arrayValue);
        for (const SimulatedHost::UiElement& element : ui.elements) {
            if (element.owner == view.name && isShown(element.geometry)) {
                elements.append(elementValue(element));
            }
        }
        shown["elements"] = elements;
        views.append(shown);
        if (index >= 0) {
            Json::Value node(Json::objectValue);
            node["index"] = index;
            node["viewId"] = view.windowObject.viewId;
            putGeometry(node, view.geometry);
            node["camera"] = cameraOfNode ? cameraOfNode(index) : Json::Value();
            nodes.append(node);
        }
    }
    picture["views"] = views;
    picture["nodes"] = nodes;

    int selected = -1;
    if (!displayManager.slots.selectedViewId.empty()) {
        selected = nodeIndexOf(displayManager.slots.selectedViewId());
    }
    picture["selectedNode"] = selected;
    // One node shown and no frame around it: that node fills the display.
    picture["enlargedNode"] =
        nodes.size() == 1 && !frameShown ? nodes[0]["index"] : Json::Value(-1);
    return picture;
}

Json::Value DisplayMethods::input(const Json::Value& params) {
    SimulatedHost::UserInput input;
    if (!params.isObject() || !parseInput(params["input"], input)) {
        throw HostMethodError{
            kInvalidParams,
            "\"input\" must be \"click\", \"doubleClick\", \"restore\" or \"leaveFullscreen\""};
    }
    Json::Value result(Json::objectValue);
    // Leaving fullscreen goes to the display itself with view id 0 and needs no nodeIndex.
    if (input == SimulatedHost::UserInput::LeaveFullscreen) {
        result["view"] = "display";
        result["handled"] = ui.display.deliver(SimulatedHost::inputEvent(input, 0));
        return result;
    }
    const Json::Value& nodeIndex = params["nodeIndex"];
    if (!nodeIndex.isInt())
        throw HostMethodError{kInvalidParams, "\"nodeIndex\" must be an integer"};
    // The user can reach only a node that is drawn: its image view is the
    // shown view that the module names by that index.
    for (SimulatedHost::UiNodeView& view : ui.views) {
        const int viewId = view.windowObject.viewId;
        if (!isShown(view.geometry) || !view.handlesInput() ||
            nodeIndexOf(viewId) != nodeIndex.asInt()) {
            continue;
        }
        result["view"] = view.name;
        result["viewId"] = viewId;
        result["handled"] = view.deliver(SimulatedHost::inputEvent(input, viewId));
        return result;
    }
    // Example: nodeIndex 3 with no matching shown view gives "node 3 is not shown".
    throw HostMethodError{kInvalidParams,
                          "node " + std::to_string(nodeIndex.asInt()) + " is not shown"};
}

void DisplayMethods::watch(std::function<void(std::function<void()>)> poster,
                           std::function<void(const std::string&)> sender) {
    post = std::move(poster);
    broadcast = std::move(sender);
    ui.onChange = [this] { changed(); };
    displayManager.onChange = [this] { changed(); };
}

void DisplayMethods::showCameras(std::function<Json::Value(int)> cameras) {
    cameraOfNode = std::move(cameras);
}

void DisplayMethods::changed() {
    // While a send is pending, later changes post nothing; before watch has run, post is empty and
    // changes are ignored.
    if (sendPending || !post) return;
    sendPending = true;
    // The weak pointer expires when self is destroyed with this object, so a late task does
    // nothing.
    std::weak_ptr<DisplayMethods*> alive = self;
    post([alive] {
        if (std::shared_ptr<DisplayMethods*> methods = alive.lock()) (*methods)->sendIfChanged();
    });
}

void DisplayMethods::sendIfChanged() {
    // Cleared before rendering, so a change made during the broadcast posts a new send.
    sendPending = false;
    std::string text = changedMessage();
    // A change that leaves the picture the same, such as one to a hidden element, sends no
    // message.
    if (text == lastSent) return;
    lastSent = std::move(text);
    if (broadcast) broadcast(lastSent);
}

std::string DisplayMethods::changedMessage() const {
    Json::Value message(Json::objectValue);
    message["event"] = "host.displayChanged";
    message["params"] = display();
    return Foundation::writeCompactJson(message);
}

}  // namespace Pellory
