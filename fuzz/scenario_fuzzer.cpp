// Scenario files as a writer may get them wrong: any text is read, refused
// with a reason or played; a scenario that reads draws and encodes a small
// picture of each camera, its stamp showing the camera's name as written.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "simulated_host/camera_scene.h"
#include "simulated_host/picture.h"
#include "simulated_host/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto scenario = SimulatedHost::Scenario::parse(text, &error);
    if (!scenario) {
        if (error.empty()) std::abort();  // every refusal says why
        return 0;
    }
    scenario->describeCameras();
    for (int node = 0; node < scenario->nodeCount; ++node) {
        const auto shown = scenario->cameraOfNode(node);
        if (shown && !scenario->camera(shown->deviceId, shown->channel)) std::abort();
    }
    for (const SimulatedHost::Camera& camera : scenario->cameras) {
        SimulatedHost::SceneStamp stamp;
        stamp.cameraName = camera.name;
        stamp.channel = camera.channels.front();
        stamp.time = SimulatedHost::cameraNow();
        // Small pictures of the camera's proportions keep each input fast.
        const int width = std::min(camera.pictureWidth, 48);
        const int height = std::min(camera.pictureHeight, 36);
        const auto picture = SimulatedHost::encodePicture(
            SimulatedHost::drawCameraScene(width, height, camera.deviceId, stamp),
            camera.pictureFormat, camera.pictureQuality);
        if (picture.empty()) std::abort();
    }
    return 0;
}
