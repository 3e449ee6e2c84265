/*
 * Turns a system-clock instant into a camera stamp: milliseconds since the epoch, the millisecond
 * within the second, and local time as text.
 */
#include "simulated_host/camera_clock.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace SimulatedHost {

CameraTime cameraTimeAt(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    CameraTime time;
    time.utcMs = duration_cast<milliseconds>(when.time_since_epoch()).count();
    std::int64_t seconds = time.utcMs / 1000;
    // For -1 ms, utcMs / 1000 is 0 and the remainder -1, corrected to millisecond 999 of second
    // -1.
    time.millisecond = static_cast<int>(time.utcMs % 1000);
    if (time.millisecond < 0) {  // before 1970: round towards the past
        time.millisecond += 1000;
        --seconds;
    }
    const std::time_t whole = static_cast<std::time_t>(seconds);
    std::tm parts{};
    {
        // std::localtime shares its result between threads; every camera
        // thread reads the clock.
        static std::mutex mutex;
        std::lock_guard<std::mutex> lock(mutex);
        // When localtime fails, parts stays all zero and the text reads 1900-01-00 00:00:00.
        if (const std::tm* local = std::localtime(&whole)) parts = *local;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    time.local = text;
    return time;
}

}  // namespace SimulatedHost
