// Checking UTF-8 as Unicode defines it well-formed: no overlong forms, no
// surrogates, nothing beyond U+10FFFF.
#ifndef FOUNDATION_UTF8_H
#define FOUNDATION_UTF8_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Foundation {

/// The length of the well-formed UTF-8 sequence at `text`, of which
/// `available` bytes may be read (at least 1), or 0 if the sequence there is
/// ill-formed; in that case `*illFormed` is the length of its maximal
/// ill-formed prefix (at least 1), which one U+FFFD replaces.
inline std::size_t utf8SequenceLength(const unsigned char* text, std::size_t available,
                                      std::size_t* illFormed) {
    const unsigned char lead = text[0];
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;  // the second byte's range
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        *illFormed = 1;
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char min = i == 1 ? low : 0x80;
        const unsigned char max = i == 1 ? high : 0xBF;
        if (i >= available || text[i] < min || text[i] > max) {
            *illFormed = i;
            return 0;
        }
    }
    return length;
}

/// Whether the `size` bytes at `data` are well-formed UTF-8.
inline bool isUtf8(const char* data, std::size_t size) {
    const auto* at = reinterpret_cast<const unsigned char*>(data);
    const auto* end = at + size;
    while (at < end) {
        // Texts are mostly ASCII (Base64, JSON): eight bytes at a time.
        while (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, 8);
            if (word & 0x8080808080808080ull) break;
            at += 8;
        }
        if (at == end) break;
        std::size_t illFormed = 0;
        const std::size_t length =
            utf8SequenceLength(at, static_cast<std::size_t>(end - at), &illFormed);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

}  // namespace Foundation

#endif
