// The host's UI-controls library as the Microsoft-ABI host provides it: each
// object records what the display asked of it, so that the steps can check
// the calls arrived in the right slots with the right arguments.
#ifndef TESTS_MSVC_HOST_UI_LIBRARY_H
#define TESTS_MSVC_HOST_UI_LIBRARY_H

#include "tests/msvc_host/contract.h"
#include "tests/msvc_host/freestanding.h"

namespace UiLibrary {

using Freestanding::List;
using Freestanding::Text;
using Tessaron::Rect;

// Geometry keeps the last placement a setGeometry call passed. Every field starts at -7, so a
// check can tell an object that was never placed from one placed at the origin.
struct Geometry {
    float x = -7, y = -7, w = -7, h = -7;  // -7: never placed
    // Exact float equality holds here because the values are stored as passed, never computed.
    bool is(float ex, float ey, float ew, float eh) const {
        return x == ex && y == ey && w == ew && h == eh;
    }
};

// Formats the four values in parentheses, separated by commas, for use in assertion messages.
inline Text describe(const Geometry& g) {
    Text text;
    text << "(" << g.x << ", " << g.y << ", " << g.w << ", " << g.h << ")";
    return text;
}

// Keeps each argument last passed to it. colored tells a real setColor call from the zeroed
// default color. shownCalls counts calls because shown starts true, so a call passing true would
// otherwise leave no trace.
class HostElement : public Tessaron::Element {
public:
    explicit HostElement(const char* name) : className(name) {}
    void setColor(float r, float g, float b, float a) override {
        color = {r, g, b, a};
        colored = true;
    }
    void setImageFile(const char* fileName) override { imageFile = fileName; }
    void setGeometry(float x, float y, float w, float h) override { geometry = {x, y, w, h}; }
    void setShown(bool value) override {
        shown = value;
        shownCalls += 1;
    }

    Text className;
    Rect color = {};
    bool colored = false;
    Text imageFile;
    Geometry geometry;
    bool shown = true;
    int shownCalls = 0;
};

class HostChildContainer : public Tessaron::ChildContainer {
public:
    // Only counts the calls; the added window is not kept.
    void addChild(Tessaron::NodeWindow*) override { children += 1; }

    int children = 0;
};

class HostNodeWindow : public Tessaron::NodeWindow {
public:
    // Stores all three arguments. style and viewId start at -1, so a window that was never
    // attached stays recognisable.
    void attach(Tessaron::ChildContainer* to, int styleValue, int id) override {
        container = to;
        style = styleValue;
        viewId = id;
    }

    Tessaron::ChildContainer* container = nullptr;
    int style = -1;
    int viewId = -1;
};

class HostNodeView : public Tessaron::NodeView {
public:
    // handleValue is 5000 plus the ordinal, so ordinal 2 gives handle 5002 and views given
    // distinct ordinals answer distinct handles.
    explicit HostNodeView(int ordinal) : handleValue(5000 + ordinal) {}
    Tessaron::NodeWindow* window() override { return &ownWindow; }
    int handle() override { return handleValue; }
    // A null handler leaves the stored one unchanged; otherwise the handler is copied by value.
    void setEventHandler(const Tessaron::NodeViewEventHandler* handler) override {
        if (handler) eventHandler = *handler;
    }
    void setGeometry(float x, float y, float w, float h) override { geometry = {x, y, w, h}; }
    /// Distinct values per view, so that a rectangle that reaches the host
    /// can be told from another.
    Rect bounds() override {
        // For viewId 4, bounds gives (4, 0.5, 14.25, -3) and altBounds gives (-4, 2, 30.5, 8).
        // Before attach, viewId is -1 and bounds gives (-1, 0.5, 9.25, -3).
        float id = static_cast<float>(ownWindow.viewId);
        return {id, 0.5f, id + 10.25f, -3.0f};
    }
    Rect altBounds() override {
        float id = static_cast<float>(ownWindow.viewId);
        return {-id, 2.0f, 30.5f, id * 2};
    }
    Tessaron::Element* createElement(const char* className) override {
        // Each new element is appended to elements and the same pointer is returned, so checks can
        // find elements in creation order.
        return elements.add(new HostElement(className));
    }
    bool refresh(bool redraw) override {
        refreshCalls += 1;
        lastRedraw = redraw;
        return true;
    }
    // Both answers are derived from the arguments, so a caller can see that they came through.
    // setValue(5) answers 15. setValueFlag answers true only for a true flag with a value above 0.
    int setValue(int value) override { return value * 3; }
    bool setValueFlag(int value, bool flag) override { return flag && value > 0; }

    HostNodeWindow ownWindow;
    int handleValue;
    Tessaron::NodeViewEventHandler eventHandler = {};
    Geometry geometry;
    List<HostElement*> elements;
    int refreshCalls = 0;
    bool lastRedraw = false;
};

class HostDisplaySurface : public Tessaron::DisplaySurface {
public:
    // The surface has one child container of its own and hands out its address; elements are
    // recorded in the same way as on a node view.
    Tessaron::ChildContainer* childContainer() override { return &container; }
    Tessaron::Element* createElement(const char* className) override {
        return elements.add(new HostElement(className));
    }

    HostChildContainer container;
    List<HostElement*> elements;
};

class HostDisplayView : public Tessaron::DisplayView {
public:
    // Grows the rectangle by dx on the left and right and by dy at the top and bottom: (0,0,10,10)
    // with dx 2 and dy 3 gives (-2,-3,12,13). A null rectangle still counts as a call and answers
    // a value-initialised Rect.
    Rect inflateRect(const Rect* in, int dx, int dy) override {
        inflateCalls += 1;
        if (!in) return {};
        return {in->left - dx, in->top - dy, in->right + dx, in->bottom + dy};
    }
    void setEventHandler(const Tessaron::DisplayViewEventHandler* handler) override {
        if (handler) eventHandler = *handler;
    }
    Tessaron::DisplaySurface* surface() override { return &ownSurface; }
    // layoutDone and selectionChanged only count calls.
    void layoutDone() override { layouts += 1; }
    void setGeometry(float x, float y, float w, float h) override { geometry = {x, y, w, h}; }
    void selectionChanged() override { selectionChanges += 1; }

    HostDisplaySurface ownSurface;
    Tessaron::DisplayViewEventHandler eventHandler = {};
    Geometry geometry;
    int inflateCalls = 0;
    int layouts = 0;
    int selectionChanges = 0;
};

}  // namespace UiLibrary

#endif
