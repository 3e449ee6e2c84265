// What a simulated camera spends on one picture: drawing the scene with its
// stamp, and encoding it as JPEG (quality 80) or BMP, at the default size
// and at a quarter of it. The "bytes" counter is the encoded picture's size.
#include <benchmark/benchmark.h>

#include "simulated_host/camera_scene.h"
#include "simulated_host/picture.h"

namespace {

using namespace SimulatedHost;

SceneStamp stamp() {
    SceneStamp made;
    made.cameraName = "Camera 1";
    made.time = cameraNow();
    made.sequence = 1;
    return made;
}

void drawScene(benchmark::State& state) {
    SceneStamp shown = stamp();
    for (auto _ : state) {
        shown.time.utcMs += 40;
        benchmark::DoNotOptimize(drawCameraScene(static_cast<int>(state.range(0)),
                                                 static_cast<int>(state.range(1)), 1, shown));
    }
}

void encode(benchmark::State& state, PictureFormat format) {
    const Image image = drawCameraScene(static_cast<int>(state.range(0)),
                                        static_cast<int>(state.range(1)), 1, stamp());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto picture = encodePicture(image, format, 80);
        bytes = picture.size();
        benchmark::DoNotOptimize(picture.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void encodeJpeg(benchmark::State& state) { encode(state, PictureFormat::Jpeg); }
void encodeBmp(benchmark::State& state) { encode(state, PictureFormat::Bmp); }

BENCHMARK(drawScene)->Args({640, 480})->Args({320, 240})->Unit(benchmark::kMillisecond);
BENCHMARK(encodeJpeg)->Args({640, 480})->Args({320, 240})->Unit(benchmark::kMillisecond);
BENCHMARK(encodeBmp)->Args({640, 480})->Args({320, 240})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
