// The small bitmap font the simulated cameras burn their names and times
// into pictures with, as a camera's on-screen display does: 5 x 7 glyphs
// of the digits, the capital letters and the punctuation a stamp needs.
#ifndef SIMULATED_HOST_BITMAP_FONT_H
#define SIMULATED_HOST_BITMAP_FONT_H

#include <array>
#include <cstdint>
#include <string>

namespace SimulatedHost {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

/// One glyph: a row a byte, top row first; bit 4 is the leftmost column.
using Glyph = std::array<std::uint8_t, kGlyphHeight>;

/// The glyph of `c`: small letters look like capitals, and a character the
/// font has no glyph for looks like '?'.
const Glyph& glyphOf(char c);

/// `text` (UTF-8) as the characters the stamp draws: one per character,
/// '?' for each that is not ASCII.
std::string stampText(const std::string& text);

}  // namespace SimulatedHost

#endif
