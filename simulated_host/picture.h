// Pictures the simulated cameras deliver, made in code: 24-bit BMP files
// whose content depends on the camera, the channel and a running number, so
// that every picture differs and a client can tell them apart.
#ifndef SIMULATED_HOST_PICTURE_H
#define SIMULATED_HOST_PICTURE_H

#include <cstdint>
#include <string>
#include <vector>

namespace SimulatedHost {

/// A complete BMP file of width x height pixels (bottom-up rows, each padded
/// to four bytes). `seed` picks the colours, `frame` moves a bar across.
std::vector<unsigned char> makeBmpPicture(int width, int height, unsigned seed, unsigned frame);

/// The CRC-32 (as zlib computes it) of the bytes, as eight lower-case hex
/// digits: what the cameras put beside each picture so a client can check
/// the bytes it rebuilt.
std::string crc32Text(const unsigned char* data, std::size_t length);

}  // namespace SimulatedHost

#endif
