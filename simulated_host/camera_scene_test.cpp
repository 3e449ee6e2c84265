// The cameras' pictures: the font, the scene with its stamp, the two
// encoders and the clock.
#include "simulated_host/camera_scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <set>

#include "simulated_host/bitmap_font.h"
#include "simulated_host/camera_clock.h"
#include "simulated_host/decoded_picture_test.h"
#include "simulated_host/picture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace SimulatedHost {

// Decodes a JPEG or BMP with stb_image into three bytes per pixel, then copies the pixels and
// frees stb's buffer. isJpeg checks for the JPEG start marker FF D8.
std::optional<DecodedPicture> decodePicture(const unsigned char* data, std::size_t length) {
    DecodedPicture picture;
    int channels = 0;
    unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(length), &picture.width,
                                                  &picture.height, &channels, 3);
    if (!pixels) return std::nullopt;
    picture.rgb.assign(pixels,
                       pixels + static_cast<std::size_t>(picture.width) * picture.height * 3);
    stbi_image_free(pixels);
    picture.isJpeg = length > 2 && data[0] == 0xFF && data[1] == 0xD8;
    return picture;
}

// True when any byte in [left, right) x [top, bottom) differs. Both pictures are indexed with a's
// width, so callers pass pictures of one size.
bool differIn(const DecodedPicture& a, const DecodedPicture& b, int left, int top, int right,
              int bottom) {
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 3;
            for (int i = 0; i < 3; ++i) {
                if (a.rgb[at + i] != b.rgb[at + i]) return true;
            }
        }
    }
    return false;
}

}  // namespace SimulatedHost

namespace {

using namespace SimulatedHost;

SceneStamp stampAt(std::int64_t utcMs, unsigned sequence) {
    SceneStamp stamp;
    stamp.cameraName = "Gate";
    stamp.channel = 3;
    stamp.time =
        cameraTimeAt(std::chrono::system_clock::time_point(std::chrono::milliseconds(utcMs)));
    stamp.sequence = sequence;
    return stamp;
}

TEST(BitmapFontTest, HasAGlyphForEveryCharacterOfAStamp) {
    std::set<Glyph> seen;
    for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-+:.,'#/()_ ")) {
        // Each character a stamp may hold must have a glyph of its own.
        EXPECT_TRUE(seen.insert(glyphOf(c)).second) << "the glyph of '" << c << "' is another's";
    }
    EXPECT_EQ(glyphOf('q'), glyphOf('Q'));
    EXPECT_EQ(glyphOf('%'), glyphOf('?'));
    EXPECT_EQ(glyphOf('\0'), glyphOf('?'));
    // Lower case maps to upper case; other unknown characters and NUL share the '?' glyph.
    // stampText turns each multi-byte character into a single '?'.
    EXPECT_EQ(stampText("Cam\xC3\xA9ra \xE2\x82\xAC 2"), "Cam?ra ? 2");
}

TEST(CameraSceneTest, StampChangesOnlyWhereItsTextIs) {
    const int width = 320, height = 240, band = stampBandHeight(height);
    const auto decoded = [&](const SceneStamp& stamp) {
        const Image image = drawCameraScene(width, height, 9, stamp);
        DecodedPicture picture;
        picture.width = image.width;
        picture.height = image.height;
        picture.rgb = image.rgb;
        return picture;
    };
    const DecodedPicture first = decoded(stampAt(1'700'000'000'000, 41));
    const DecodedPicture nextNumber = decoded(stampAt(1'700'000'000'000, 42));
    // One millisecond later, only the millisecond digits at the right of the top band change.
    const DecodedPicture nextTime = decoded(stampAt(1'700'000'000'001, 41));
    // Another sequence number: only the bottom band differs.
    EXPECT_FALSE(differIn(first, nextNumber, 0, 0, width, height - band));
    EXPECT_TRUE(differIn(first, nextNumber, 0, height - band, width, height));
    // One millisecond later: the time in the top band differs.
    EXPECT_TRUE(differIn(first, nextTime, 0, 0, width, band));
    // The left half of the top band holds the name and channel, which stay the same.
    EXPECT_FALSE(differIn(first, nextTime, 0, 0, width / 2, band)) << "the name stays";
}

TEST(CameraSceneTest, SomethingMovesWithTheClock) {
    const Image before = drawCameraScene(320, 240, 9, stampAt(1'700'000'000'000, 1));
    const Image after = drawCameraScene(320, 240, 9, stampAt(1'700'000'001'000, 1));
    // Counts changed red bytes between the two bands; in one second the car moves width/5 = 64
    // pixels and the walker 16.
    int changed = 0;
    for (int y = stampBandHeight(240); y < 240 - stampBandHeight(240); ++y) {
        for (int x = 0; x < 320; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * 320 + x) * 3;
            if (before.rgb[at] != after.rgb[at]) ++changed;
        }
    }
    EXPECT_GT(changed, 500) << "the car and the walker move";
}

TEST(CameraSceneTest, DrawsPicturesOfAnySizeFromOnePixel) {
    // Includes sizes smaller than the font and the stamp; clipping keeps each image at w * h * 3
    // bytes.
    for (auto [w, h] : {std::pair{1, 1}, {5, 3}, {3, 400}, {4096, 8}}) {
        const Image image = drawCameraScene(w, h, 1, stampAt(0, 1));
        EXPECT_EQ(image.rgb.size(), static_cast<std::size_t>(w) * h * 3);
    }
}

TEST(PictureTest, JpegDecodesAtItsSizeAndStaysSmall) {
    for (auto [w, h] : {std::pair{640, 480}, {320, 240}, {7, 5}}) {
        const auto jpeg = encodeJpeg(drawCameraScene(w, h, 3, stampAt(1'700'000'000'000, 7)), 80);
        ASSERT_GT(jpeg.size(), 4u);
        EXPECT_EQ(jpeg[0], 0xFF);
        EXPECT_EQ(jpeg[1], 0xD8);
        // A JPEG ends with the FF D9 end marker.
        EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
        EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
        const auto decoded = decodePicture(jpeg.data(), jpeg.size());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, w);
        EXPECT_EQ(decoded->height, h);
        if (w == 640) {
            // 640x480 at quality 80 stays under 100 KiB.
            EXPECT_LT(jpeg.size(), 100u * 1024);
        }
    }
}

TEST(PictureTest, BmpKeepsEveryPixel) {
    Image image(3, 2);
    image.at(0, 0)[0] = 255;  // red, top left
    image.at(2, 1)[2] = 200;  // blue, bottom right
    const auto bmp = encodeBmp(image);
    // 3 pixels * 3 bytes = 9, padded to 12 per row, times 2 rows, after the 54-byte header.
    ASSERT_EQ(bmp.size(), 54u + 2 * 12);  // rows padded to four bytes
    EXPECT_EQ(bmp[0], 'B');
    // Bytes 2 to 5 hold the file size, little-endian; 78 fits in the first byte.
    EXPECT_EQ(bmp[2], bmp.size());
    const auto decoded = decodePicture(bmp.data(), bmp.size());
    ASSERT_TRUE(decoded);
    // BMP stores every pixel as it is, so decoding returns the very bytes written.
    EXPECT_EQ(decoded->rgb, image.rgb);
}

TEST(PictureTest, ChecksumIsZlibsCrc32) {
    const unsigned char text[] = "123456789";
    // "123456789" is the usual CRC-32 check input; the result is eight lower-case hex digits, and
    // no bytes give all zeros.
    EXPECT_EQ(crc32Text(text, 9), "cbf43926");
    EXPECT_EQ(crc32Text(text, 0), "00000000");
}

TEST(CameraClockTest, GivesLocalTimeAndMillisecondsSinceTheEpoch) {
    const std::int64_t ms = 1'765'432'109'876;
    const CameraTime time =
        cameraTimeAt(std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)));
    EXPECT_EQ(time.utcMs, ms);
    EXPECT_EQ(time.millisecond, 876);
    // The expected text is formatted with strftime from the whole seconds; the millisecond is the
    // remainder, 876.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", std::localtime(&seconds));
    EXPECT_EQ(time.local, expected);
}

}  // namespace
