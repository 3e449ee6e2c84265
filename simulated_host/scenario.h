// What the simulated host is and which cameras it has: the host's customer
// and scope names, the display's node count, and each camera with its
// channels, the events it delivers and the configurations it answers. An
// embedded default (two cameras) needs no file; a scenario file in JSON
// describes others.
#ifndef SIMULATED_HOST_SCENARIO_H
#define SIMULATED_HOST_SCENARIO_H

#include <json/json.h>

#include <optional>
#include <string>
#include <vector>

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
    int pictureWidth = 320;
    int pictureHeight = 240;
};

struct Scenario {
    std::string customerName = "Customer";
    std::string scopeName = "Local";
    int nodeCount = 4;
    std::vector<Camera> cameras;

    /// The shortest interval between two events of one attachment, and the
    /// largest picture side: what the simulated cameras can do at most.
    static constexpr int kMinIntervalMs = 50;
    static constexpr int kMaxPictureSide = 4096;

    /// Two cameras, channels 0 and 1, with snapshots every 3 s and a
    /// picture comparison every 10 s.
    static Scenario embeddedDefault();
    /// Reads a scenario from JSON text; members left out keep the default's
    /// values ("cameras" left out keeps the default cameras). No value, with
    /// the reason in `error`, for text that is no scenario.
    static std::optional<Scenario> parse(const std::string& text, std::string* error);
    /// The cameras as the service lists them: deviceId, name, channels,
    /// events (codes).
    Json::Value describeCameras() const;
};

}  // namespace SimulatedHost

#endif
