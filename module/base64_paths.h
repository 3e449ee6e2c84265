// The encoders behind Base64Encode. The pair-table encoder runs everywhere;
// vector encoders run where the processor has their instructions.
// Base64Encode takes the fastest one the processor has, chosen once, and
// finishes every text with the pair-table encoder. Tests and benchmarks
// reach each path by name.
#ifndef MODULE_BASE64_PATHS_H
#define MODULE_BASE64_PATHS_H

#include <cstddef>

namespace Tamsel {

enum class Base64Path {
    Scalar,      // the pair table, two characters per lookup
    Avx2,        // 24 bytes to 32 characters per step
    Avx512Vbmi,  // 48 bytes to 64 characters per step
};

/// Every path, slowest first.
constexpr Base64Path kBase64Paths[] = {Base64Path::Scalar, Base64Path::Avx2,
                                       Base64Path::Avx512Vbmi};

/// "scalar", "avx2" or "avx512vbmi".
const char* base64PathName(Base64Path path);

/// Whether the path is built into this binary and the processor (and the
/// operating system, which must save the vector registers) can run it.
/// The scalar path always can.
bool base64PathAvailable(Base64Path path);

/// The path Base64Encode uses: the last available one in kBase64Paths.
Base64Path base64SelectedPath();

/// Base64Encode through `path`, with the same contract and the same text.
/// A path that is not available encodes with the scalar path.
int base64EncodeWith(Base64Path path, const unsigned char* input, char* output, int length);

namespace Base64Blocks {

// A block encoder writes the text of the longest run of whole blocks from
// the start of `input` that it can encode without reading at or beyond
// input + length, and answers how many input bytes that run holds (a
// multiple of 3). It writes 4 characters per 3 bytes at `output`, no
// terminator and nothing further. Each is built only for x86-64, in a file
// of its own with the instructions enabled, and must be called only where
// its path is available.

std::size_t encodeAvx2(const unsigned char* input, std::size_t length, char* output);
std::size_t encodeAvx512Vbmi(const unsigned char* input, std::size_t length, char* output);

}  // namespace Base64Blocks

}  // namespace Tamsel

#endif
