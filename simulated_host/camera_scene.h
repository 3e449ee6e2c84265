// What a simulated camera sees: a street with buildings, a road and a car
// and a walker that move with the camera's clock, and, burnt in as a
// camera's on-screen display does, the camera's name and channel and the
// time to the millisecond in a band at the top, and the picture's
// sequence number at the bottom left.
#ifndef SIMULATED_HOST_CAMERA_SCENE_H
#define SIMULATED_HOST_CAMERA_SCENE_H

#include <string>

#include "simulated_host/camera_clock.h"
#include "simulated_host/picture.h"

namespace SimulatedHost {

struct SceneStamp {
    std::string cameraName;
    int channel = 0;
    CameraTime time;
    unsigned sequence = 0;
};

/// The picture of `width` x `height` (each at least 1) that the camera
/// showing `look` (its colours and buildings) takes at the stamp's time.
Image drawCameraScene(int width, int height, unsigned look, const SceneStamp& stamp);

/// The height of the top band, which holds only the name, the channel and
/// the time; nothing that moves enters it.
int stampBandHeight(int height);

}  // namespace SimulatedHost

#endif
