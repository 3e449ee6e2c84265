// The AVX2 block encoder: 24 input bytes to 32 characters per step, all in
// registers. Built with AVX2 enabled for this file alone, so it includes no
// header whose inline functions another file could share: such a copy,
// compiled here, could be the one the linker keeps for every caller.
#include <immintrin.h>

#include <cstddef>

#include "module/base64_paths.h"

namespace Tamsel {
namespace Base64Blocks {

namespace {

/// Bytes 0..11 in the low lane and 12..23 in the high lane; reads 28 bytes.
inline __m256i loadTwelvePerLane(const unsigned char* in) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

/// The four 6-bit indexes of each 3-byte group, one per byte, in text order.
inline __m256i sixBitIndexes(__m256i bytes) {
    // Each group b0 b1 b2 becomes the 32-bit word b1 | b0 << 8 | b2 << 16 |
    // b1 << 24: its low half holds the first two indexes at bits 10 and 4,
    // its high half the last two at bits 6 and 0.
    const __m256i spread = _mm256_shuffle_epi8(
        bytes, _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,  //
                                1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10));
    // Multiplying 16-bit halves moves each index to its byte: the high
    // product brings the first and third down to bits 0 (bytes 0 and 2), the
    // low product the second and fourth up to bit 8 (bytes 1 and 3).
    const __m256i firstAndThird = _mm256_mulhi_epu16(
        _mm256_and_si256(spread, _mm256_set1_epi32(0x0fc0fc00)), _mm256_set1_epi32(0x04000040));
    const __m256i secondAndFourth = _mm256_mullo_epi16(
        _mm256_and_si256(spread, _mm256_set1_epi32(0x003f03f0)), _mm256_set1_epi32(0x01000010));
    return _mm256_or_si256(firstAndThird, secondAndFourth);
}

/// The alphabet's character for each index: the index plus the distance to
/// its range's first character, found by a 16-entry lookup. Ranges: 0..25
/// "A".."Z" (entry 13), 26..51 "a".."z" (entry 0), 52..61 "0".."9"
/// (entries 1..10), 62 "+" (entry 11), 63 "/" (entry 12).
inline __m256i characters(__m256i indexes) {
    const __m256i distances =
        _mm256_setr_epi8(71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 65, 0, 0,  //
                         71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 65, 0, 0);
    __m256i entries = _mm256_subs_epu8(indexes, _mm256_set1_epi8(51));
    const __m256i upperCase = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), indexes);
    entries = _mm256_or_si256(entries, _mm256_and_si256(upperCase, _mm256_set1_epi8(13)));
    return _mm256_add_epi8(indexes, _mm256_shuffle_epi8(distances, entries));
}

constexpr std::size_t kStepInput = 24;
constexpr std::size_t kStepRead = 28;
constexpr std::size_t kStepOutput = 32;

}  // namespace

std::size_t encodeAvx2(const unsigned char* input, std::size_t length, char* output) {
    std::size_t done = 0;
    for (; length - done >= kStepRead; done += kStepInput, output += kStepOutput) {
        const __m256i text = characters(sixBitIndexes(loadTwelvePerLane(input + done)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(output), text);
    }
    return done;
}

}  // namespace Base64Blocks
}  // namespace Tamsel
