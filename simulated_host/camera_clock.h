// The simulated cameras' clock: the machine's, read when a picture is
// taken, as local time (what a camera stamps) and as milliseconds since
// the epoch (what lets a client tell how old an event is).
#ifndef SIMULATED_HOST_CAMERA_CLOCK_H
#define SIMULATED_HOST_CAMERA_CLOCK_H

#include <chrono>
#include <cstdint>
#include <string>

namespace SimulatedHost {

struct CameraTime {
    std::int64_t utcMs = 0;  ///< milliseconds since 1970-01-01 00:00:00 UTC
    std::string local;       ///< "YYYY-MM-DD HH:MM:SS", local time
    int millisecond = 0;     ///< 0 to 999, within that second
};

CameraTime cameraTimeAt(std::chrono::system_clock::time_point when);
inline CameraTime cameraNow() { return cameraTimeAt(std::chrono::system_clock::now()); }

}  // namespace SimulatedHost

#endif
