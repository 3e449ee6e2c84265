#include "simulated_host/picture.h"

#include <array>
#include <cstdio>

namespace SimulatedHost {

namespace {

void putLittleEndian(std::vector<unsigned char>& out, std::size_t at, std::uint32_t value,
                     int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

std::vector<unsigned char> makeBmpPicture(int width, int height, unsigned seed, unsigned frame) {
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t headerBytes = 14 + 40;
    const std::size_t fileBytes = headerBytes + rowBytes * static_cast<std::size_t>(height);
    std::vector<unsigned char> out(fileBytes, 0);
    out[0] = 'B';
    out[1] = 'M';
    putLittleEndian(out, 2, static_cast<std::uint32_t>(fileBytes), 4);
    putLittleEndian(out, 10, static_cast<std::uint32_t>(headerBytes), 4);
    putLittleEndian(out, 14, 40, 4);
    putLittleEndian(out, 18, static_cast<std::uint32_t>(width), 4);
    putLittleEndian(out, 22, static_cast<std::uint32_t>(height), 4);
    putLittleEndian(out, 26, 1, 2);   // planes
    putLittleEndian(out, 28, 24, 2);  // bits per pixel
    putLittleEndian(out, 34, static_cast<std::uint32_t>(rowBytes * height), 4);
    putLittleEndian(out, 38, 2835, 4);  // 72 dpi
    putLittleEndian(out, 42, 2835, 4);

    const unsigned red = 60 + seed * 73 % 160;
    const unsigned green = 60 + seed * 151 % 160;
    const unsigned blue = 60 + seed * 37 % 160;
    const int barWidth = width / 8 + 1;
    const int barLeft = static_cast<int>(frame * 7u % static_cast<unsigned>(width));
    for (int y = 0; y < height; ++y) {
        unsigned char* row = &out[headerBytes + rowBytes * static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            const bool bar = x >= barLeft && x < barLeft + barWidth;
            const unsigned shade = static_cast<unsigned>(x * 64 / width + y * 64 / height);
            row[3 * x + 0] = static_cast<unsigned char>(bar ? 255 : (blue + shade + frame) & 0xff);
            row[3 * x + 1] = static_cast<unsigned char>(bar ? 255 : (green + shade) & 0xff);
            row[3 * x + 2] = static_cast<unsigned char>(bar ? 255 : (red + shade) & 0xff);
        }
    }
    return out;
}

std::string crc32Text(const unsigned char* data, std::size_t length) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            made[i] = c;
        }
        return made;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    char text[9];
    std::snprintf(text, sizeof text, "%08x", crc ^ 0xFFFFFFFFu);
    return text;
}

}  // namespace SimulatedHost
