// Pictures as the simulated cameras deliver them: an RGB image encoded as
// a baseline JPEG (what cameras send) or a 24-bit BMP, and the checksum
// that travels beside each picture so a client can check the bytes it
// rebuilt.
#ifndef SIMULATED_HOST_PICTURE_H
#define SIMULATED_HOST_PICTURE_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace SimulatedHost {

/// Pixels, top row first, three bytes (red, green, blue) each.
struct Image {
    Image(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3) {}
    int width;
    int height;
    std::vector<unsigned char> rgb;

    unsigned char* at(int x, int y) { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

enum class PictureFormat { Jpeg, Bmp };

/// "JPEG" or "BMP", as the event document names the format.
const char* formatName(PictureFormat format);
/// The format of that name, as a scenario writes it.
std::optional<PictureFormat> formatNamed(const std::string& name);

/// A complete BMP file: bottom-up rows, each padded to four bytes.
std::vector<unsigned char> encodeBmp(const Image& image);
/// A complete baseline JPEG file at `quality` (1 to 100).
std::vector<unsigned char> encodeJpeg(const Image& image, int quality);
std::vector<unsigned char> encodePicture(const Image& image, PictureFormat format, int quality);

/// The CRC-32 (as zlib computes it) of the bytes, as eight lower-case hex
/// digits.
std::string crc32Text(const unsigned char* data, std::size_t length);

}  // namespace SimulatedHost

#endif
