// Every Base64 path against a plain reference encoder, at every length up to
// 1000 and at every alignment of input and output, and on large buffers.
// The vector paths run where the processor has them; the report test names
// the paths that ran and those this processor could not run.
#include "module/base64_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "module/base64.h"

namespace {

using Tamsel::base64BufferSize;
using Tamsel::Base64Path;

/// Six bits at a time, as the text is defined; no tables shared with the
/// module.
std::string referenceText(const unsigned char* bytes, std::size_t length) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < length; i += 3) {
        const std::size_t count = length - i < 3 ? length - i : 3;
        unsigned bits = 0;
        for (std::size_t j = 0; j < 3; ++j) bits = bits << 8 | (j < count ? bytes[i + j] : 0u);
        for (std::size_t k = 0; k < 4; ++k) {
            text += k <= count ? alphabet[(bits >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return text;
}

std::vector<Base64Path> availablePaths() {
    std::vector<Base64Path> paths;
    for (const Base64Path path : Tamsel::kBase64Paths) {
        if (Tamsel::base64PathAvailable(path)) paths.push_back(path);
    }
    return paths;
}

/// Heap blocks aligned to 64 bytes, so that an offset into one is that
/// alignment modulo 64.
struct AlignedBlock {
    explicit AlignedBlock(std::size_t size)
        : bytes(static_cast<unsigned char*>(::operator new (size, std::align_val_t{64}))) {}
    ~AlignedBlock() { ::operator delete (bytes, std::align_val_t{64}); }
    AlignedBlock(const AlignedBlock&) = delete;
    AlignedBlock& operator=(const AlignedBlock&) = delete;
    unsigned char* bytes;
};

constexpr std::size_t kGuard = 64;
constexpr char kGuardByte = '#';

/// Encodes `length` bytes through `path` from `inputOffset` bytes into a
/// block that ends where the input ends (so that the sanitizer build sees
/// any read beyond it), to `outputOffset` bytes into a buffer of exactly
/// the documented size between guard bytes. Checks the guards and the
/// result; answers the text.
std::string encodeAt(Base64Path path, const unsigned char* bytes, std::size_t length,
                     std::size_t inputOffset, std::size_t outputOffset) {
    AlignedBlock input(inputOffset + length);
    if (length > 0) std::memcpy(input.bytes + inputOffset, bytes, length);
    const std::size_t size = static_cast<std::size_t>(base64BufferSize(static_cast<int>(length)));
    AlignedBlock output(outputOffset + size + kGuard);
    std::memset(output.bytes, kGuardByte, outputOffset + size + kGuard);
    char* text = reinterpret_cast<char*>(output.bytes + outputOffset);

    const int result =
        Tamsel::base64EncodeWith(path, input.bytes + inputOffset, text, static_cast<int>(length));

    EXPECT_EQ(result, static_cast<int>(size));
    for (std::size_t i = 0; i < outputOffset; ++i) {
        if (output.bytes[i] != kGuardByte) {
            ADD_FAILURE() << "wrote before the buffer";
            break;
        }
    }
    for (std::size_t i = 0; i < kGuard; ++i) {
        if (text[size + i] != kGuardByte) {
            ADD_FAILURE() << "wrote beyond the buffer";
            break;
        }
    }
    EXPECT_EQ(text[size - 1], '\0');
    return std::string(text, size - 1);
}

std::vector<unsigned char> randomBytes(std::size_t length, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(length);
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
    return bytes;
}

TEST(Base64PathsTest, ReportsThePathsItRunsAndThoseThisProcessorLacks) {
    // The runs on emulated processors name the processor and the path it
    // must select.
    const char* emulated = std::getenv("TAMSEL_EMULATED_PROCESSOR");
    const std::string processor =
        emulated != nullptr ? std::string("the emulated ") + emulated : "this processor";
    std::string ran;
    std::string lacking;
    for (const Base64Path path : Tamsel::kBase64Paths) {
        std::string& list = Tamsel::base64PathAvailable(path) ? ran : lacking;
        list += std::string(list.empty() ? "" : " ") + Tamsel::base64PathName(path);
    }
    std::printf("[   NOTE   ] Base64 paths tested on %s: %s; selected: %s\n", processor.c_str(),
                ran.c_str(), Tamsel::base64PathName(Tamsel::base64SelectedPath()));
    if (!lacking.empty()) {
        std::printf("[   NOTE   ] Base64 paths NOT TESTED, %s or the build lacks them: %s\n",
                    processor.c_str(), lacking.c_str());
    }
    RecordProperty("base64_paths_tested", ran);
    RecordProperty("base64_paths_not_tested", lacking);

    EXPECT_TRUE(Tamsel::base64PathAvailable(Base64Path::Scalar));
    if (const char* expected = std::getenv("TAMSEL_EXPECTED_BASE64_PATH")) {
        EXPECT_STREQ(Tamsel::base64PathName(Tamsel::base64SelectedPath()), expected);
    }
    EXPECT_EQ(Tamsel::base64SelectedPath(), availablePaths().back())
        << "Base64Encode must use the fastest path the processor has";
}

TEST(Base64PathsTest, EveryLengthUpTo1000AtEveryAlignmentGivesTheReferenceText) {
    const std::vector<unsigned char> bytes = randomBytes(1000, 1000);
    for (const Base64Path path : availablePaths()) {
        SCOPED_TRACE(Tamsel::base64PathName(path));
        for (std::size_t length = 0; length <= 1000; ++length) {
            const std::string expected = referenceText(bytes.data(), length);
            // Over the 64 input alignments, the output takes each of its 64 too.
            for (std::size_t in = 0; in < 64; ++in) {
                const std::size_t out = (in * 7 + length) % 64;
                ASSERT_EQ(encodeAt(path, bytes.data(), length, in, out), expected)
                    << "length " << length << ", input at " << in << ", output at " << out;
            }
        }
    }
}

TEST(Base64PathsTest, LengthsAroundTheBlockSizesAtEveryPairOfAlignments) {
    // The vector paths take 24 bytes (reading 28) and 48 bytes (reading 64)
    // per step; the lengths around one and two steps and their ends.
    const std::size_t lengths[] = {0,  1,  2,  3,  4,  21, 23,  24,  25,  26,  27,  28,  29, 30, 31,
                                   32, 45, 47, 48, 49, 50, 51,  52,  53,  54,  63,  64,  65, 66, 67,
                                   68, 93, 95, 96, 97, 99, 111, 112, 113, 114, 115, 116, 160};
    const std::vector<unsigned char> bytes = randomBytes(160, 160);
    for (const Base64Path path : availablePaths()) {
        SCOPED_TRACE(Tamsel::base64PathName(path));
        for (const std::size_t length : lengths) {
            const std::string expected = referenceText(bytes.data(), length);
            for (std::size_t in = 0; in < 64; ++in) {
                for (std::size_t out = 0; out < 64; ++out) {
                    ASSERT_EQ(encodeAt(path, bytes.data(), length, in, out), expected)
                        << "length " << length << ", input at " << in << ", output at " << out;
                }
            }
        }
    }
}

TEST(Base64PathsTest, LargeRandomBuffersGiveTheReferenceText) {
    struct Case {
        std::size_t length;
        std::size_t inputOffset;
        std::size_t outputOffset;
    };
    const Case cases[] = {
        {37500, 0, 0},           {37500, 5, 33},          {(1 << 20) - 1, 1, 2},
        {(2 << 20) + 1, 63, 17}, {(3 << 20) + 2, 31, 61}, {4 << 20, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> bytes =
            randomBytes(c.length, static_cast<unsigned>(c.length));
        const std::string expected = referenceText(bytes.data(), c.length);
        for (const Base64Path path : availablePaths()) {
            EXPECT_EQ(encodeAt(path, bytes.data(), c.length, c.inputOffset, c.outputOffset),
                      expected)
                << Tamsel::base64PathName(path) << ", length " << c.length;
        }
        std::vector<char> text(static_cast<std::size_t>(base64BufferSize(c.length)));
        EXPECT_EQ(Tamsel::Base64Encode(bytes.data(), text.data(), static_cast<int>(c.length)),
                  static_cast<int>(text.size()));
        EXPECT_EQ(text.data(), expected) << "Base64Encode, length " << c.length;
    }
}

TEST(Base64PathsTest, EveryPathRefusesWhatBase64EncodeRefuses) {
    const unsigned char input[4] = {1, 2, 3, 4};
    for (const Base64Path path : availablePaths()) {
        SCOPED_TRACE(Tamsel::base64PathName(path));
        char output[8];
        std::memset(output, kGuardByte, sizeof output);
        EXPECT_EQ(Tamsel::base64EncodeWith(path, input, nullptr, 3), 0);
        EXPECT_EQ(Tamsel::base64EncodeWith(path, nullptr, output, 3), 1);
        EXPECT_EQ(Tamsel::base64EncodeWith(path, input, output, -1), 1);
        EXPECT_EQ(output[0], '\0');
        output[0] = kGuardByte;
        // Too long for an int result: refused before anything is read.
        EXPECT_EQ(Tamsel::base64EncodeWith(path, input, output, 1610612734), 0);
        EXPECT_EQ(output[0], '\0');
        EXPECT_EQ(output[1], kGuardByte);
    }
}

}  // namespace
