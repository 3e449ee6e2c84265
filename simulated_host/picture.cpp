/*
 * Turns an RGB image into a complete file: a 24-bit BMP built here, or a JPEG made by encodeJpeg.
 * It also maps format names both ways and computes the CRC-32 text that goes beside each picture.
 * encodePicture picks the encoder from the format.
 */
#include "simulated_host/picture.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace SimulatedHost {

namespace {

void putLittleEndian(std::vector<unsigned char>& out, std::size_t at, std::uint32_t value,
                     int bytes) {
    // Writes the lowest byte first; 0x1234 in two bytes becomes 0x34, 0x12.
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

const char* formatName(PictureFormat format) {
    // Any format other than Bmp is named "JPEG".
    return format == PictureFormat::Bmp ? "BMP" : "JPEG";
}

std::optional<PictureFormat> formatNamed(const std::string& name) {
    if (name == "JPEG") return PictureFormat::Jpeg;
    if (name == "BMP") return PictureFormat::Bmp;
    return std::nullopt;
}

std::vector<unsigned char> encodeBmp(const Image& image) {
    // Rounds each row up to a multiple of four bytes: width 5 needs 15 bytes, which becomes 16.
    const std::size_t rowBytes = (static_cast<std::size_t>(image.width) * 3 + 3) / 4 * 4;
    // A 14-byte file header followed by a 40-byte info header.
    const std::size_t headerBytes = 14 + 40;
    const std::size_t fileBytes = headerBytes + rowBytes * static_cast<std::size_t>(image.height);
    // The zero fill leaves compression, palette counts and row padding at zero, with no separate
    // writes.
    std::vector<unsigned char> out(fileBytes, 0);
    out[0] = 'B';
    out[1] = 'M';
    putLittleEndian(out, 2, static_cast<std::uint32_t>(fileBytes), 4);
    putLittleEndian(out, 10, static_cast<std::uint32_t>(headerBytes), 4);
    putLittleEndian(out, 14, 40, 4);
    putLittleEndian(out, 18, static_cast<std::uint32_t>(image.width), 4);
    putLittleEndian(out, 22, static_cast<std::uint32_t>(image.height), 4);
    putLittleEndian(out, 26, 1, 2);   // planes
    putLittleEndian(out, 28, 24, 2);  // bits per pixel
    putLittleEndian(out, 34, static_cast<std::uint32_t>(rowBytes * image.height), 4);
    putLittleEndian(out, 38, 2835, 4);  // 72 dpi
    putLittleEndian(out, 42, 2835, 4);
    for (int y = 0; y < image.height; ++y) {
        // Output row y takes source row height-1-y, because BMP stores the bottom row first.
        const unsigned char* source =
            &image.rgb[static_cast<std::size_t>(image.height - 1 - y) * image.width * 3];
        unsigned char* row = &out[headerBytes + rowBytes * static_cast<std::size_t>(y)];
        for (int x = 0; x < image.width; ++x) {
            row[3 * x + 0] = source[3 * x + 2];  // BMP keeps blue, green, red
            row[3 * x + 1] = source[3 * x + 1];
            row[3 * x + 2] = source[3 * x + 0];
        }
    }
    return out;
}

std::vector<unsigned char> encodePicture(const Image& image, PictureFormat format, int quality) {
    return format == PictureFormat::Bmp ? encodeBmp(image) : encodeJpeg(image, quality);
}

std::string crc32Text(const unsigned char* data, std::size_t length) {
    // The lookup table is built once, on the first call, and is shared by later calls.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            made[i] = c;
        }
        return made;
    }();
    // CRC-32 starts from all ones and inverts the result at the end (below).
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    // Eight hex digits plus the terminating null fill all nine bytes.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", crc ^ 0xFFFFFFFFu);
    return text;
}

}  // namespace SimulatedHost
