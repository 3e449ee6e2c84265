// Base64 text of random bytes by every path, beside memcpy of the same bytes
// as the ceiling, at the size of one event chunk (37500 bytes) and at 4 MiB.
// A path this processor lacks is listed with an error instead of a time.
// Run by hand: <build>/bin/base64_benchmark.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "module/base64.h"
#include "module/base64_paths.h"

namespace {

// 4 << 20 is 4194304 bytes. Both sizes are far below the longest length Base64Encode accepts, so
// the int lengths stay valid.
constexpr int kSizes[] = {37500, 4 << 20};

std::vector<unsigned char> randomBytes(int size) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    // With a fixed seed, every benchmark and every run times the same bytes.
    std::mt19937 random(20261211);
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
    return bytes;
}

void encodeBy(benchmark::State& state, Tamsel::Base64Path path) {
    const int size = static_cast<int>(state.range(0));
    // base64EncodeWith would silently fall back to the scalar path here. Skipping the benchmark
    // keeps a scalar time from being listed under a vector path's name.
    if (!Tamsel::base64PathAvailable(path)) {
        state.SkipWithError("not run: the processor or the build lacks this path");
        return;
    }
    const std::vector<unsigned char> input = randomBytes(size);
    // This is exactly the documented size: for 37500 bytes that is 12500 groups, giving 50000
    // characters and the terminator, or 50001 bytes.
    std::vector<char> output(static_cast<std::size_t>(Tamsel::base64BufferSize(size)));
    for (auto _ : state) {
        // The output is never read. DoNotOptimize and ClobberMemory keep the compiler from
        // dropping the encode as dead work.
        benchmark::DoNotOptimize(Tamsel::base64EncodeWith(path, input.data(), output.data(), size));
        benchmark::ClobberMemory();
    }
    // Counting input bytes, not text bytes, makes the rate directly comparable with BM_Memcpy's.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

/// Base64Encode itself: the path it selected, through its dispatch.
void BM_Base64Encode(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const std::vector<unsigned char> input = randomBytes(size);
    std::vector<char> output(static_cast<std::size_t>(Tamsel::base64BufferSize(size)));
    state.SetLabel(Tamsel::base64PathName(Tamsel::base64SelectedPath()));
    for (auto _ : state) {
        // The first call also runs Base64Encode's one-time choice of its block encoder, so that
        // choice is timed in the first iteration.
        benchmark::DoNotOptimize(Tamsel::Base64Encode(input.data(), output.data(), size));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

void BM_Memcpy(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const std::vector<unsigned char> input = randomBytes(size);
    std::vector<unsigned char> output(input.size());
    for (auto _ : state) {
        std::memcpy(output.data(), input.data(), input.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Registration order groups the results by size: memcpy first, then each path from slowest to
    // fastest, then the dispatching call.
    for (const int size : kSizes) {
        benchmark::RegisterBenchmark("BM_Memcpy", BM_Memcpy)->Arg(size);
        for (const Tamsel::Base64Path path : Tamsel::kBase64Paths) {
            const std::string name = std::string("BM_Base64/") + Tamsel::base64PathName(path);
            // RegisterBenchmark passes path to encodeBy as its second argument.
            benchmark::RegisterBenchmark(name.c_str(), encodeBy, path)->Arg(size);
        }
        benchmark::RegisterBenchmark("BM_Base64Encode", BM_Base64Encode)->Arg(size);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
