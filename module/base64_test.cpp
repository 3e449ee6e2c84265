/*
 * Base64Encode is checked through its public contract: the standard vectors, round trips of random
 * bytes through a decoder of its own, a chunk-sized input, and the inputs that encode nothing or
 * are refused. Each text goes through encode(), which sizes the buffer with base64BufferSize plus
 * one guard byte and checks the result against both strlen and that size. Every test therefore
 * also checks the buffer contract.
 */
#include "module/base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Tamsel::base64BufferSize;
using Tamsel::Base64Encode;

/// Encodes into a buffer of exactly the documented size, followed by a guard
/// byte that must stay untouched; checks the result against the text.
std::string encode(const std::string& bytes) {
    const int length = static_cast<int>(bytes.size());
    // The buffer is one byte past the documented size, all '#'. For length 4 that size is (4 + 2)
    // / 3 * 4 + 1 = 9, so the buffer holds 10 bytes and byte 9 must stay '#'.
    std::vector<char> buffer(static_cast<size_t>(base64BufferSize(length)) + 1, '#');
    const int result =
        Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), buffer.data(), length);
    EXPECT_EQ(buffer.back(), '#') << "wrote beyond the buffer";
    EXPECT_EQ(result, static_cast<int>(std::strlen(buffer.data())) + 1);
    EXPECT_EQ(result, base64BufferSize(length));
    // The copy stops at the terminator, and the alphabet holds no NUL, so it is the whole text.
    return buffer.data();
}

/// An independent decoder: a search in the alphabet for every character.
std::string decode(const std::string& text) {
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    // A group with padding still has four characters, so a valid text is always a whole number of
    // groups.
    EXPECT_EQ(text.size() % 4, 0u);
    for (size_t i = 0; i + 4 <= text.size(); i += 4) {
        unsigned value = 0;
        int padding = 0;
        for (size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            if (c == '=') {
                ++padding;
                // A '=' still shifts in six zero bits, so the three byte shifts below work on
                // every group.
                value <<= 6;
                continue;
            }
            const size_t index = alphabet.find(c);
            EXPECT_NE(index, std::string::npos) << "not in the alphabet: " << c;
            // This fails for any alphabet character that follows a '=' in the same group.
            EXPECT_EQ(padding, 0) << "padding inside the text";
            value = (value << 6) | static_cast<unsigned>(index);
        }
        // Padding may appear only in the final group.
        EXPECT_TRUE(padding == 0 || i + 4 == text.size());
        // For "Zg==", Z is 25 and g is 32, so value >> 16 is 25 << 2 | 32 >> 4 = 102, which is
        // 'f'. The two '=' then leave out the other two bytes.
        bytes += static_cast<char>(value >> 16);
        if (padding < 2) bytes += static_cast<char>((value >> 8) & 0xFF);
        if (padding < 1) bytes += static_cast<char>(value & 0xFF);
    }
    return bytes;
}

TEST(Base64Test, MatchesTheStandardVectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(encode(plain), encoded);
    }
    // The bytes 0xfb 0xff 0xbf hold the indexes 62, 63, 62 and 63, so they test the two characters
    // after the digits. The lone 0x00 takes the one-byte padding branch.
    EXPECT_EQ(encode(std::string("\xfb\xff\xbf\x00", 4)), "+/+/AA==");
}

TEST(Base64Test, RandomDataOfEveryLengthDecodesBack) {
    std::mt19937 random(4648);
    // Each remainder modulo 3 comes up many times, so the texts with no padding, one '=' and two
    // '=' are all decoded back.
    for (int length = 0; length <= 400; ++length) {
        std::string bytes(static_cast<size_t>(length), '\0');
        for (char& byte : bytes) byte = static_cast<char>(random());
        const std::string text = encode(bytes);
        ASSERT_EQ(decode(text), bytes) << "length " << length;
    }
}

TEST(Base64Test, ChunkSizedInputGivesFiftyThousandCharacters) {
    // 37500 bytes make 12500 groups of 3, which give 50000 characters and no padding.
    const std::string bytes(37500, '\x5a');
    const std::string text = encode(bytes);
    EXPECT_EQ(text.size(), 50000u);
    EXPECT_EQ(decode(text), bytes);
}

TEST(Base64Test, NothingToEncodeGivesOnlyTheTerminator) {
    const unsigned char input[] = {1, 2, 3};
    char output[8];
    std::memset(output, '#', sizeof output);
    EXPECT_EQ(Base64Encode(input, output, 0), 1);
    EXPECT_EQ(output[0], '\0');
    std::memset(output, '#', sizeof output);
    // A negative length counts as nothing to encode, just as 0 does.
    EXPECT_EQ(Base64Encode(input, output, -5), 1);
    EXPECT_EQ(output[0], '\0');
    EXPECT_EQ(output[1], '#');
    // A null input encodes nothing even when the length is 3.
    EXPECT_EQ(Base64Encode(nullptr, output, 3), 1);
    // A null output writes nothing and gives 0, not 1.
    EXPECT_EQ(Base64Encode(input, nullptr, 3), 0);
}

}  // namespace
