/*
 * Draws a simulated camera's picture in two steps. First a street scene: its sky tint, buildings,
 * windows and car colour come from `look` through an integer hash, and its car and walker
 * positions come from the stamp's milliseconds. Then the stamp text is burnt into shaded bands
 * with the bitmap font. All drawing goes through Canvas, which clips every rectangle to the image,
 * so pictures of any size down to 1x1 draw without writing outside it. The band height depends
 * only on the image height, which lets stampBandHeight tell callers where the stamp text lies.
 */
#include "simulated_host/camera_scene.h"

#include <algorithm>
#include <cstdio>

#include "simulated_host/bitmap_font.h"

namespace SimulatedHost {

namespace {

// Components are plain ints so that blends and offsets may leave 0..255; put clamps them only when
// writing a pixel.
struct Color {
    int r, g, b;
};

// Scrambles the bits of `value` so that neighbouring inputs give unrelated outputs. This gives
// per-look and per-window choices that are the same in every picture with the same look.
unsigned mix(unsigned value) {
    value ^= value >> 16;
    value *= 0x7feb352du;
    value ^= value >> 15;
    value *= 0x846ca68bu;
    value ^= value >> 16;
    return value;
}

// Steps linearly from a to b by numerator/denominator: for r from 60 to 200, 0/100 gives 60 and
// 50/100 gives 130. A denominator of 0 or less returns a, so a zero-height sky never divides by
// zero.
Color blend(Color a, Color b, int numerator, int denominator) {
    if (denominator <= 0) return a;
    return {a.r + (b.r - a.r) * numerator / denominator,
            a.g + (b.g - a.g) * numerator / denominator,
            a.b + (b.b - a.b) * numerator / denominator};
}

/// Drawing on an image, every operation clipped to it.
class Canvas {
public:
    explicit Canvas(Image& target) : image(target) {}

    // Clips before looping: x = -3, w = 5 on a 10-wide image gives columns 0 and 1 only. A
    // rectangle wholly outside gives an empty range and draws nothing.
    void fill(int x, int y, int w, int h, Color color) {
        const int left = std::max(x, 0), right = std::min(x + w, image.width);
        const int top = std::max(y, 0), bottom = std::min(y + h, image.height);
        for (int row = top; row < bottom; ++row) {
            for (int column = left; column < right; ++column) put(column, row, color);
        }
    }

    /// Darkens the rectangle by half, as an on-screen display's backing.
    void shade(int x, int y, int w, int h) {
        const int left = std::max(x, 0), right = std::min(x + w, image.width);
        const int top = std::max(y, 0), bottom = std::min(y + h, image.height);
        for (int row = top; row < bottom; ++row) {
            for (int column = left; column < right; ++column) {
                unsigned char* pixel = image.at(column, row);
                for (int i = 0; i < 3; ++i) pixel[i] = static_cast<unsigned char>(pixel[i] / 2);
            }
        }
    }

    // Fills every pixel whose distance from the centre is at most `radius`; radius 1 gives a plus
    // of five pixels, radius 0 a single pixel.
    void disc(int cx, int cy, int radius, Color color) {
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                if (dx * dx + dy * dy <= radius * radius) fill(cx + dx, cy + dy, 1, 1, color);
            }
        }
    }

    /// Text in the bitmap font, each font pixel `scale` pixels square.
    void text(int x, int y, const std::string& shown, int scale, Color color) {
        for (char c : shown) {
            const Glyph& glyph = glyphOf(c);
            for (int row = 0; row < kGlyphHeight; ++row) {
                for (int column = 0; column < kGlyphWidth; ++column) {
                    // Column 0 of a glyph row is the 0x10 bit and each further column the next
                    // lower bit.
                    if (glyph[row] & (0x10 >> column)) {
                        fill(x + column * scale, y + row * scale, scale, scale, color);
                    }
                }
            }
            // Advances by one glyph and a one-pixel gap, both scaled.
            x += (kGlyphWidth + 1) * scale;
        }
    }

private:
    // The pixel's three bytes are written in r, g, b order.
    void put(int x, int y, Color color) {
        unsigned char* pixel = image.at(x, y);
        pixel[0] = static_cast<unsigned char>(std::clamp(color.r, 0, 255));
        pixel[1] = static_cast<unsigned char>(std::clamp(color.g, 0, 255));
        pixel[2] = static_cast<unsigned char>(std::clamp(color.b, 0, 255));
    }

    Image& image;
};

// One font pixel per image pixel below a height of 480, then 2 up to 719, and so on.
int textScale(int height) { return std::max(1, height / 240); }

// Leaves out the gap after the last character: "#0" at scale 1 is 2 * (kGlyphWidth + 1) - 1 wide.
int textWidth(const std::string& shown, int scale) {
    return static_cast<int>(shown.size()) * (kGlyphWidth + 1) * scale - scale;
}

void drawStreet(Canvas& canvas, int width, int height, unsigned look, std::int64_t ms) {
    // For a height of 240: horizon 108, road from 148 to 201.
    const int horizon = height * 45 / 100;
    const int roadTop = height * 62 / 100, roadBottom = height * 84 / 100;
    // Sky, lighter towards the horizon.
    const Color skyTop{60 + static_cast<int>(look % 40), 110, 190};
    for (int y = 0; y < horizon; ++y) {
        canvas.fill(0, y, width, 1, blend(skyTop, {200, 220, 235}, y, horizon));
    }
    // Buildings along the horizon, each with its own height, colour and
    // lit windows.
    const int count = 5 + static_cast<int>(mix(look) % 3);
    for (int i = 0; i < count; ++i) {
        const unsigned h = mix(look * 131u + static_cast<unsigned>(i));
        // Each building stops width/60 short of its slice's end, leaving a gap. Its top lies 12 to
        // 33 percent of the height above the horizon.
        const int left = width * i / count, right = width * (i + 1) / count - width / 60;
        const int top = horizon - height * (12 + static_cast<int>(h % 22)) / 100;
        const Color wall{90 + static_cast<int>(h >> 8 & 63), 80 + static_cast<int>(h >> 14 & 47),
                         70 + static_cast<int>(h >> 20 & 47)};
        canvas.fill(left, top, right - left, horizon - top, wall);
        const int step = std::max(4, width / 40);
        // Windows sit on a grid of `step`, each half a step square. A window stays inside its
        // wall, because its far edge must come before the horizon and the wall's right side.
        for (int y = top + step / 2; y + step / 2 < horizon; y += step) {
            for (int x = left + step / 2; x + step / 2 < right; x += step) {
                const bool lit = mix(h + static_cast<unsigned>(x * 7 + y)) % 3 == 0;
                canvas.fill(x, y, step / 2, step / 2,
                            lit ? Color{235, 215, 140} : Color{50, 60, 75});
            }
        }
    }
    // Pavement, road with its dashed middle line, pavement.
    canvas.fill(0, horizon, width, roadTop - horizon, {150, 148, 140});
    canvas.fill(0, roadTop, width, roadBottom - roadTop, {70, 72, 76});
    canvas.fill(0, roadBottom, width, height - roadBottom, {140, 138, 128});
    const int dash = std::max(2, width / 16);
    const int middle = (roadTop + roadBottom) / 2;
    // Dashes and gaps are each `dash` long.
    for (int x = 0; x < width; x += 2 * dash) {
        canvas.fill(x, middle - height / 240, dash, std::max(1, height / 120), {230, 230, 220});
    }
    // A car crosses the picture in about five seconds, a walker the other
    // way in twenty.
    const int carW = std::max(4, width / 6), carH = std::max(2, height / 12);
    const std::int64_t carSpan = width + carW;
    // The car moves `width` pixels every 5000 ms, wrapped over width + carW so that it re-enters
    // from fully off the left. For width 320, carW 53 and ms 2500: 160 % 373 = 160, so carX = 107.
    const int carX = static_cast<int>(ms * width / 5000 % carSpan) - carW;
    const int carY = roadBottom - carH - std::max(1, height / 60);
    const Color body{180 + static_cast<int>(look * 53 % 70), 40 + static_cast<int>(look * 29 % 120),
                     50};
    canvas.fill(carX, carY, carW, carH * 2 / 3, body);
    canvas.fill(carX + carW / 5, carY - carH / 3, carW * 3 / 5, carH / 3 + 1, body);
    canvas.fill(carX + carW / 4, carY - carH / 4, carW / 5, carH / 4, {160, 200, 230});
    canvas.fill(carX + carW / 2 + 1, carY - carH / 4, carW / 5, carH / 4, {160, 200, 230});
    const int wheel = std::max(1, carH / 4);
    canvas.disc(carX + carW / 4, carY + carH * 2 / 3, wheel, {20, 20, 20});
    canvas.disc(carX + carW * 3 / 4, carY + carH * 2 / 3, wheel, {20, 20, 20});

    const int walkerW = std::max(2, width / 60), walkerH = std::max(3, height / 10);
    const std::int64_t walkerSpan = width + walkerW;
    // The walker moves the other way: `width` pixels every 20000 ms, starting at the right edge.
    const int walkerX = width - static_cast<int>(ms * width / 20000 % walkerSpan);
    const int walkerY = roadTop - walkerH - std::max(1, height / 80);
    canvas.disc(walkerX + walkerW / 2, walkerY, std::max(1, walkerW / 2), {225, 190, 160});
    canvas.fill(walkerX, walkerY + walkerW / 2, walkerW, walkerH * 3 / 5, {40, 70, 140});
    // The legs open and close every 250 ms.
    const int stride = (ms / 250) % 2 ? walkerW / 2 : 0;
    canvas.fill(walkerX - stride / 2, walkerY + walkerW / 2 + walkerH * 3 / 5, walkerW / 2 + 1,
                walkerH * 2 / 5, {30, 30, 40});
    canvas.fill(walkerX + walkerW / 2 + stride / 2, walkerY + walkerW / 2 + walkerH * 3 / 5,
                walkerW / 2 + 1, walkerH * 2 / 5, {30, 30, 40});
}

}  // namespace

// The glyph height plus 4 font pixels, times the scale: 2 above the text, 2 below it.
int stampBandHeight(int height) { return (kGlyphHeight + 4) * textScale(height); }

Image drawCameraScene(int width, int height, unsigned look, const SceneStamp& stamp) {
    // Sizes below 1 are raised to 1, so callers always get at least one pixel.
    Image image(std::max(width, 1), std::max(height, 1));
    Canvas canvas(image);
    drawStreet(canvas, image.width, image.height, look, stamp.time.utcMs);

    const int scale = textScale(image.height);
    const int margin = 2 * scale;
    const Color white{255, 255, 255};
    // stampText replaces the characters the font lacks before drawing.
    const std::string name = stampText(stamp.cameraName) + " CH" + std::to_string(stamp.channel);
    char millisecond[8];
    // A millisecond of 0..999 gives ".000" to ".999", five characters plus the terminator, within
    // 8.
    std::snprintf(millisecond, sizeof millisecond, ".%03d", stamp.time.millisecond);
    const std::string time = stamp.time.local + millisecond;
    char sequence[16];
    std::snprintf(sequence, sizeof sequence, "#%06u", stamp.sequence);

    const int band = stampBandHeight(image.height);
    canvas.shade(0, 0, image.width, band);
    canvas.text(margin, margin, name, scale, white);
    // The time is right-aligned, so a longer text grows to the left, into the name's side.
    canvas.text(image.width - margin - textWidth(time, scale), margin, time, scale, white);
    const int bottom = image.height - band;
    // The bottom band is shaded only under the sequence number, leaving the rest of the bottom row
    // of the scene untouched.
    canvas.shade(0, bottom, textWidth(sequence, scale) + 2 * margin, band);
    canvas.text(margin, bottom + margin, sequence, scale, white);
    return image;
}

}  // namespace SimulatedHost
