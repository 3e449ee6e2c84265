// The service's display methods: "host.display" answers the multi-node
// display as the host's UI-controls library holds it, "host.input" hands the
// user's input to a node's view as the library would, and after every change
// the service tells its clients with a "host.displayChanged" message that
// carries the same picture. Everything here is what the host itself sees:
// the library's views and elements, its display manager, and the answers of
// the slots the module filled into that manager.
#ifndef PELLORY_DISPLAY_METHODS_H
#define PELLORY_DISPLAY_METHODS_H

#include <json/value.h>

#include <functional>
#include <memory>
#include <string>

namespace SimulatedHost {
class DisplayManager;
class UiLibrary;
}  // namespace SimulatedHost

namespace Pellory {

class DisplayMethods {
public:
    /// Both must outlive this object; every call on it runs on the thread
    /// that runs the module's client calls and tasks.
    DisplayMethods(SimulatedHost::UiLibrary& ui, SimulatedHost::DisplayManager& displayManager);
    ~DisplayMethods();
    DisplayMethods(const DisplayMethods&) = delete;
    DisplayMethods& operator=(const DisplayMethods&) = delete;

    /// "host.display": the display area, the views and elements that are
    /// shown (anything of zero width or height is left out), the nodes with
    /// their index and image view, the selection frame, the selected and
    /// the enlarged node, and fullscreen; each node with the camera channel
    /// it shows.
    Json::Value display() const;

    /// "host.input" with params {"input": "click" | "doubleClick" | "restore",
    /// "nodeIndex": n} delivers that input to the image view of node n, which
    /// has to be shown; {"input": "leaveFullscreen"} delivers it to the
    /// display view. The result says which view got it and whether its
    /// handler took it. Unknown input or a node not shown throws
    /// HostMethodError with kInvalidParams, and nothing is delivered.
    Json::Value input(const Json::Value& params);

    /// Starts telling clients about changes: after a change, `post` is asked
    /// once to run a step later on the same thread, which hands
    /// `broadcast` the text of a "host.displayChanged" message unless the
    /// picture is the one sent last. Several changes in one call or task
    /// therefore make one message.
    void watch(std::function<void(std::function<void()>)> post,
               std::function<void(const std::string&)> broadcast);

    /// Which camera channel each node shows, as the host's stream manager
    /// assigns them: {"deviceId", "channel", "name"} for a node index, or
    /// null. display() gives each node its "camera".
    void showCameras(std::function<Json::Value(int nodeIndex)> cameraOfNode);

    /// {"event": "host.displayChanged", "params": display()} on one line.
    std::string changedMessage() const;

private:
    void changed();
    void sendIfChanged();
    /// The index the module gives the view with this id, or -1.
    int nodeIndexOf(int viewId) const;

    SimulatedHost::UiLibrary& ui;
    SimulatedHost::DisplayManager& displayManager;
    std::function<void(std::function<void()>)> post;
    std::function<void(const std::string&)> broadcast;
    std::function<Json::Value(int)> cameraOfNode;
    bool sendPending = false;
    std::string lastSent;
    /// Held by this object only; a posted step that finds it gone does nothing.
    std::shared_ptr<DisplayMethods*> self;
};

}  // namespace Pellory

#endif
