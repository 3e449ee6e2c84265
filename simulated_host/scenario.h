// What the simulated host is and which cameras it has: the host's customer
// and scope names, the display's node count and which camera channel each
// node shows, and each camera with its channels, its pictures, the events
// it delivers and the configurations it answers. An embedded default needs
// no file; a scenario file in JSON describes others (docs/scenario.md).
#ifndef SIMULATED_HOST_SCENARIO_H
#define SIMULATED_HOST_SCENARIO_H

#include <json/json.h>

#include <optional>
#include <string>
#include <vector>

#include "simulated_host/picture.h"

namespace SimulatedHost {

/// An event a camera delivers while it is attached, every `intervalMs`.
struct CameraEvent {
    std::string code;
    int intervalMs = 3000;
};

struct Camera {
    unsigned deviceId = 0;
    std::string name;
    /// Channel numbers; unique over all cameras of a scenario.
    std::vector<int> channels;
    std::vector<CameraEvent> events;
    /// Configuration name -> the value getConfig answers for it.
    Json::Value configs{Json::objectValue};
    int pictureWidth = 640;
    int pictureHeight = 480;
    PictureFormat pictureFormat = PictureFormat::Jpeg;
    int pictureQuality = 80;  ///< JPEG quality, 1 to 100

    /// The event of that code, or null.
    const CameraEvent* event(const std::string& code) const;
    bool hasChannel(int channel) const;
};

/// The camera channel a node of the display shows.
struct NodeCamera {
    unsigned deviceId = 0;
    int channel = 0;
};

struct Scenario {
    std::string customerName = "Customer";
    std::string scopeName = "Local";
    int nodeCount = 16;
    std::vector<Camera> cameras;
    /// Node i shows entry i, the list repeating; empty: every channel of
    /// every camera in order, repeating.
    std::vector<NodeCamera> nodeCameras;

    /// The shortest interval between two events of one attachment, the
    /// largest picture side and the most nodes: what the simulated host can
    /// do at most.
    static constexpr int kMinIntervalMs = 50;
    static constexpr int kMaxIntervalMs = 24 * 3600 * 1000;
    static constexpr int kMaxPictureSide = 4096;
    static constexpr int kMaxNodes = 64;

    /// Two cameras with two channels each (0 and 1, 2 and 3), 640 x 480
    /// JPEG snapshots every 3 s and a picture comparison every 10 s;
    /// sixteen nodes.
    static Scenario embeddedDefault();
    /// Reads a scenario from JSON text; members left out keep the default's
    /// values ("cameras" left out keeps the default cameras). No value, with
    /// the reason in `error`, for text that is no scenario: the line and
    /// column of a syntax error, or the path of the member that is wrong
    /// ("cameras[1].events[0].intervalMs: ...").
    static std::optional<Scenario> parse(const std::string& text, std::string* error);

    /// The camera with that device id and channel, or null.
    const Camera* camera(unsigned deviceId, int channel) const;
    /// The camera channel node `index` (from 0) shows; none when there are
    /// no cameras.
    std::optional<NodeCamera> cameraOfNode(int index) const;
    /// The cameras as the service lists them: deviceId, name, channels,
    /// events (codes), pictureWidth, pictureHeight, pictureFormat.
    Json::Value describeCameras() const;
};

}  // namespace SimulatedHost

#endif
