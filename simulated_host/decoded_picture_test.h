// Decodes a picture of the simulated cameras in the tests, with the
// decoder of the library that encodes them (stb_image), so that a test
// sees the pixels a client would see.
#ifndef SIMULATED_HOST_DECODED_PICTURE_TEST_H
#define SIMULATED_HOST_DECODED_PICTURE_TEST_H

#include <cstddef>
#include <optional>
#include <vector>

namespace SimulatedHost {

struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  ///< top row first, three bytes a pixel
    bool isJpeg = false;
};

/// The picture in the bytes (JPEG or BMP), or none when they are no picture.
std::optional<DecodedPicture> decodePicture(const unsigned char* data, std::size_t length);

/// Whether the two pictures differ anywhere in rows [top, bottom) and
/// columns [left, right).
bool differIn(const DecodedPicture& a, const DecodedPicture& b, int left, int top, int right,
              int bottom);

}  // namespace SimulatedHost

#endif
