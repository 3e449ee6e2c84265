#include "simulated_host/ui_library.h"

#include <cstdio>

namespace SimulatedHost {

namespace {

std::string floatText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string rectText(const Tessaron::Rect& r) {
    return geometryText(r.left, r.top, r.right, r.bottom);
}

}  // namespace

Tessaron::NodeEvent inputEvent(UserInput input, int viewId) {
    Tessaron::NodeEvent event;
    event.words[Tessaron::NodeEvent::kKindWord] = static_cast<std::int32_t>(input);
    event.words[Tessaron::NodeEvent::kViewIdWord] = viewId;
    return event;
}

std::string geometryText(float x, float y, float w, float h) {
    return floatText(x) + " " + floatText(y) + " " + floatText(w) + " " + floatText(h);
}

// --- elements ---------------------------------------------------------------

UiElement::UiElement(UiLibrary& ui, std::string elementName, std::string elementClass,
                     std::string ownerName)
    : name(std::move(elementName)), className(std::move(elementClass)), owner(std::move(ownerName)),
      library(ui) {}

void UiElement::setColor(float r, float g, float b, float a) {
    hasColor = true;
    color = {r, g, b, a};
    library.log(name + ".setColor " + geometryText(r, g, b, a));
    library.changed();
}

void UiElement::setImageFile(const char* fileName) {
    imageFile = fileName ? fileName : "";
    library.log(name + ".setImageFile " + (fileName ? fileName : "(null)"));
    library.changed();
}

void UiElement::setGeometry(float x, float y, float w, float h) {
    geometry = {x, y, w, h};
    library.log(name + ".setGeometry " + geometryText(x, y, w, h));
    library.changed();
}

void UiElement::setShown(bool isShown) {
    shown = isShown;
    library.log(name + ".setShown " + (isShown ? "1" : "0"));
    library.changed();
}

// --- windows ----------------------------------------------------------------

UiWindow::UiWindow(UiLibrary& owner, std::string windowName)
    : name(std::move(windowName)), library(owner) {}

void UiWindow::attach(Tessaron::ChildContainer* container, int style, int id) {
    viewId = id;
    library.log(name + ".attach " + (container ? "container" : "(null)") + " " +
                std::to_string(style) + " " + std::to_string(id));
    library.changed();
}

// --- node views ---------------------------------------------------------------

UiNodeView::UiNodeView(UiLibrary& owner, int number)
    : name("view" + std::to_string(number)), handleValue(1000 + number),
      windowObject(owner, "window" + std::to_string(number)), library(owner) {}

Tessaron::NodeWindow* UiNodeView::window() {
    library.log(name + ".window");
    return library.refuseWindows ? nullptr : &windowObject;
}

int UiNodeView::handle() {
    library.log(name + ".handle");
    return handleValue;
}

void UiNodeView::setEventHandler(const Tessaron::NodeViewEventHandler* held) {
    handler = held ? *held : Tessaron::NodeViewEventHandler();
    library.log(name + ".setEventHandler");
}

void UiNodeView::setGeometry(float x, float y, float w, float h) {
    geometry = {x, y, w, h};
    library.log(name + ".setGeometry " + geometryText(x, y, w, h));
    library.changed();
}

Tessaron::Rect* UiNodeView::bounds(Tessaron::Rect* result) {
    library.log(name + ".bounds");
    *result = {geometry.x, geometry.y, geometry.x + geometry.w, geometry.y + geometry.h};
    return result;
}

Tessaron::Rect* UiNodeView::altBounds(Tessaron::Rect* result) {
    library.log(name + ".altBounds");
    *result = altRect;
    return result;
}

Tessaron::Element* UiNodeView::createElement(const char* className) {
    Tessaron::Element* made = library.createElement(className, name);
    library.log(name + ".createElement " + className + " -> " +
                (made ? static_cast<UiElement*>(made)->name : "(null)"));
    return made;
}

bool UiNodeView::refresh(bool redraw) {
    library.log(name + ".refresh " + (redraw ? "1" : "0"));
    return true;
}

int UiNodeView::setValue(int value) {
    library.log(name + ".setValue " + std::to_string(value));
    // Wraps at the int range, as the host's 32-bit arithmetic does.
    return static_cast<int>(static_cast<unsigned>(value) + 1u);
}

bool UiNodeView::setValueFlag(int value, bool flag) {
    library.log(name + ".setValueFlag " + std::to_string(value) + " " + (flag ? "1" : "0"));
    return value != 0;
}

bool UiNodeView::deliver(const Tessaron::NodeEvent& event) { return deliver(&event); }

bool UiNodeView::deliver(const Tessaron::NodeEvent* event) {
    return handler.empty() ? false : handler(event, 0);
}

// --- the display view -----------------------------------------------------------

UiDisplayView::UiDisplayView(UiLibrary& owner) : library(owner) {}

Tessaron::Rect* UiDisplayView::inflateRect(Tessaron::Rect* result, const Tessaron::Rect* in, int dx,
                                           int dy) {
    const Tessaron::Rect r = in ? *in : Tessaron::Rect{};
    library.log("display.inflateRect " + rectText(r) + " " + std::to_string(dx) + " " +
                std::to_string(dy));
    *result = {r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
    return result;
}

void UiDisplayView::setEventHandler(const Tessaron::DisplayViewEventHandler* held) {
    handler = held ? *held : Tessaron::DisplayViewEventHandler();
    library.log("display.setEventHandler");
}

Tessaron::DisplaySurface* UiDisplayView::surface() {
    library.log("display.surface");
    if (library.refuseSurface) return nullptr;
    return this;
}

void UiDisplayView::layoutDone() { library.log("display.layoutDone"); }

void UiDisplayView::setGeometry(float x, float y, float w, float h) {
    geometry = {x, y, w, h};
    library.log("display.setGeometry " + geometryText(x, y, w, h));
    library.changed();
}

void UiDisplayView::selectionChanged() { library.log("display.selectionChanged"); }

Tessaron::ChildContainer* UiDisplayView::childContainer() {
    library.log("surface.childContainer");
    return this;
}

Tessaron::Element* UiDisplayView::createElement(const char* className) {
    Tessaron::Element* made = library.createElement(className, "surface");
    library.log(std::string("surface.createElement ") + className + " -> " +
                (made ? static_cast<UiElement*>(made)->name : "(null)"));
    return made;
}

void UiDisplayView::addChild(Tessaron::NodeWindow* window) {
    library.log("container.addChild " + (window ? static_cast<UiWindow*>(window)->name : "(null)"));
}

bool UiDisplayView::deliver(const Tessaron::NodeEvent& event) { return deliver(&event); }

bool UiDisplayView::deliver(const Tessaron::NodeEvent* event) {
    return handler.empty() ? false : handler(event);
}

// --- the library ------------------------------------------------------------------

UiLibrary* UiLibrary::current = nullptr;

UiLibrary::UiLibrary(HostFramework& owner) : host(owner), previous(current) {
    current = this;
    host.provideFunction(
        "Tessaron", "CreateView",
        reinterpret_cast<FerrinComponentInterface::HostFunction>(&UiLibrary::createView));
}

UiLibrary::~UiLibrary() {
    if (current == this) current = previous;
}

UiElement* UiLibrary::element(const std::string& name) {
    for (UiElement& made : elements) {
        if (made.name == name) return &made;
    }
    return nullptr;
}

void UiLibrary::log(const std::string& entry) { host.logCall(entry); }

void UiLibrary::changed() {
    if (onChange) onChange();
}

Tessaron::Element* UiLibrary::createElement(const char* className, const std::string& owner) {
    const std::string name = className ? className : "";
    if (refusedElements.count(name)) return nullptr;
    elements.emplace_back(*this, "element" + std::to_string(elements.size() + 1), name, owner);
    changed();
    return &elements.back();
}

Tessaron::NodeView* UiLibrary::createView() {
    UiLibrary* library = current;
    if (!library) return nullptr;
    if (library->refuseViews) {
        library->log("CreateView -> (null)");
        return nullptr;
    }
    library->views.emplace_back(*library, static_cast<int>(library->views.size() + 1));
    library->log("CreateView -> " + library->views.back().name);
    library->changed();
    return &library->views.back();
}

}  // namespace SimulatedHost
