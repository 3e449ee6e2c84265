// The AVX-512 VBMI block encoder: 48 input bytes to 64 characters per step,
// with byte permutes for the spreading and for the alphabet lookup. Built
// with AVX-512 enabled for this file alone, so it includes no header whose
// inline functions another file could share: such a copy, compiled here,
// could be the one the linker keeps for every caller.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "module/base64_paths.h"

namespace Tamsel {
namespace Base64Blocks {

namespace {

alignas(64) constexpr char kAlphabet[65] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct Spreading {
    alignas(64) unsigned char bytes[64];
};

/// Group g of 3 input bytes b0 b1 b2 becomes the 32-bit word g of the
/// register: b1 | b0 << 8 | b2 << 16 | b1 << 24.
constexpr Spreading makeSpreading() {
    Spreading spreading{};
    for (int group = 0; group < 16; ++group) {
        spreading.bytes[4 * group + 0] = static_cast<unsigned char>(3 * group + 1);
        spreading.bytes[4 * group + 1] = static_cast<unsigned char>(3 * group);
        spreading.bytes[4 * group + 2] = static_cast<unsigned char>(3 * group + 2);
        spreading.bytes[4 * group + 3] = static_cast<unsigned char>(3 * group + 1);
    }
    return spreading;
}

constexpr Spreading kSpreading = makeSpreading();

/// In each such word the four indexes start at bits 10, 4, 22 and 16; the
/// second word of each 64-bit lane at 32 more. The byte permute of the
/// lookup reads only the low 6 bits of each byte, so the bits above an
/// index may hold anything.
constexpr std::uint64_t kIndexShifts = 0x3036242a1016040aULL;

constexpr std::size_t kStepInput = 48;
constexpr std::size_t kStepOutput = 64;

/// Every byte of a register. The zero-masking forms with every byte
/// selected are the plain instructions; GCC 12 warns of an uninitialised
/// value inside the plain forms' header functions.
constexpr __mmask64 kAll = ~__mmask64{0};

inline __m512i characters(__m512i bytes, __m512i spreading, __m512i alphabet) {
    const __m512i words = _mm512_maskz_permutexvar_epi8(kAll, spreading, bytes);
    const __m512i indexes = _mm512_maskz_multishift_epi64_epi8(
        kAll, _mm512_set1_epi64(static_cast<long long>(kIndexShifts)), words);
    return _mm512_maskz_permutexvar_epi8(kAll, indexes, alphabet);
}

}  // namespace

std::size_t encodeAvx512Vbmi(const unsigned char* input, std::size_t length, char* output) {
    const __m512i spreading = _mm512_load_si512(kSpreading.bytes);
    const __m512i alphabet = _mm512_load_si512(kAlphabet);
    std::size_t done = 0;
    // Whole registers while 64 bytes remain to be read.
    for (; length - done >= 64; done += kStepInput, output += kStepOutput) {
        _mm512_storeu_si512(output,
                            characters(_mm512_loadu_si512(input + done), spreading, alphabet));
    }
    // The groups that remain, fewer than 22: masked loads and stores touch
    // only the bytes they cover.
    for (std::size_t groups; (groups = (length - done) / 3) > 0;) {
        if (groups > kStepInput / 3) groups = kStepInput / 3;
        const __mmask64 readMask = ~0ULL >> (64 - 3 * groups);
        const __mmask64 writeMask = ~0ULL >> (64 - 4 * groups);
        const __m512i bytes = _mm512_maskz_loadu_epi8(readMask, input + done);
        _mm512_mask_storeu_epi8(output, writeMask, characters(bytes, spreading, alphabet));
        done += 3 * groups;
        output += 4 * groups;
    }
    return done;
}

}  // namespace Base64Blocks
}  // namespace Tamsel
