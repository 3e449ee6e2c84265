#include "module/base64.h"

#include <climits>
#include <cstring>

#include "module/base64_paths.h"

namespace Tamsel {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/// The two characters of every 12-bit group: one table lookup does the work
/// of two 6-bit lookups, which roughly doubles the speed.
struct PairTable {
    char pairs[4096][2];
};

constexpr PairTable makePairTable() {
    PairTable table{};
    for (int group = 0; group < 4096; ++group) {
        table.pairs[group][0] = kAlphabet[group >> 6];
        table.pairs[group][1] = kAlphabet[group & 63];
    }
    return table;
}

constexpr PairTable kPairTable = makePairTable();

/// The longest input whose text length plus one still fits an int.
constexpr int kMaxLength = (INT_MAX - 1) / 4 * 3;

inline void writeGroup(char* out, unsigned bits24) {
    std::memcpy(out, kPairTable.pairs[bits24 >> 12], 2);
    std::memcpy(out + 2, kPairTable.pairs[bits24 & 0xFFF], 2);
}

/// Writes the text of `left` bytes and its terminator; answers the end of
/// the text (where the terminator is).
char* encodeScalar(const unsigned char* in, std::size_t left, char* out) {
    for (; left >= 3; left -= 3, in += 3, out += 4) {
        writeGroup(out, (unsigned(in[0]) << 16) | (unsigned(in[1]) << 8) | in[2]);
    }
    if (left == 1) {
        const unsigned b0 = in[0];
        *out++ = kAlphabet[b0 >> 2];
        *out++ = kAlphabet[(b0 & 3) << 4];
        *out++ = '=';
        *out++ = '=';
    } else if (left == 2) {
        const unsigned b0 = in[0];
        const unsigned b1 = in[1];
        *out++ = kAlphabet[b0 >> 2];
        *out++ = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        *out++ = kAlphabet[(b1 & 15) << 2];
        *out++ = '=';
    }
    *out = '\0';
    return out;
}

using BlockEncoder = std::size_t (*)(const unsigned char* input, std::size_t length, char* output);

std::size_t noBlocks(const unsigned char*, std::size_t, char*) { return 0; }

bool processorHas(Base64Path path) {
#if defined(TAMSEL_BASE64_VECTOR_PATHS)
    // The checks also ask whether the operating system saves the vector
    // registers. The explicit initialisation makes them valid even when the
    // module's own static initialisation runs before the runtime's.
    __builtin_cpu_init();
    switch (path) {
    case Base64Path::Scalar:
        return true;
    case Base64Path::Avx2:
        return __builtin_cpu_supports("avx2");
    case Base64Path::Avx512Vbmi:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi");
    }
    return false;
#else
    return path == Base64Path::Scalar;
#endif
}

BlockEncoder blockEncoderOf(Base64Path path) {
#if defined(TAMSEL_BASE64_VECTOR_PATHS)
    if (processorHas(path)) {
        switch (path) {
        case Base64Path::Scalar:
            return noBlocks;
        case Base64Path::Avx2:
            return Base64Blocks::encodeAvx2;
        case Base64Path::Avx512Vbmi:
            return Base64Blocks::encodeAvx512Vbmi;
        }
    }
#else
    (void)path;
#endif
    return noBlocks;
}

Base64Path selectPath() {
    Base64Path selected = Base64Path::Scalar;
    for (const Base64Path path : kBase64Paths) {
        if (processorHas(path)) selected = path;
    }
    return selected;
}

int encode(BlockEncoder blocks, const unsigned char* input, char* output, int length) {
    if (output == nullptr) {
        return 0;
    }
    if (input == nullptr || length <= 0) {
        output[0] = '\0';
        return 1;
    }
    if (length > kMaxLength) {
        output[0] = '\0';
        return 0;
    }
    const std::size_t size = static_cast<std::size_t>(length);
    const std::size_t done = blocks(input, size, output);
    const char* end = encodeScalar(input + done, size - done, output + done / 3 * 4);
    return static_cast<int>(end - output) + 1;
}

}  // namespace

const char* base64PathName(Base64Path path) {
    switch (path) {
    case Base64Path::Scalar:
        return "scalar";
    case Base64Path::Avx2:
        return "avx2";
    case Base64Path::Avx512Vbmi:
        return "avx512vbmi";
    }
    return "";
}

bool base64PathAvailable(Base64Path path) { return processorHas(path); }

Base64Path base64SelectedPath() {
    static const Base64Path selected = selectPath();
    return selected;
}

int base64EncodeWith(Base64Path path, const unsigned char* input, char* output, int length) {
    return encode(blockEncoderOf(path), input, output, length);
}

int Base64Encode(const unsigned char* input, char* output, int length) {
    static const BlockEncoder selected = blockEncoderOf(base64SelectedPath());
    return encode(selected, input, output, length);
}

}  // namespace Tamsel
