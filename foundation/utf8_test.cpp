#include "foundation/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8Test, TellsWellFormedTextFromOtherBytes) {
    struct Case {
        std::string text;
        bool utf8;
    };
    const Case cases[] = {
        {"", true},
        {"plain { \"json\" }\n", true},
        {"Cam\xc3\xa9ra \xe2\x82\xac \xf0\x9f\x93\xb7", true},  // é, the euro sign, U+1F4F7
        {"Cam\xe9ra", false},                                   // the ANSI é
        {"\xc3", false},                                        // cut short
        {"\xc0\xaf", false},                                    // overlong
        {"\xe0\x80\xaf", false},                                // overlong
        {"\xed\xa0\x80", false},                                // a surrogate
        {"\xf4\x90\x80\x80", false},                            // above U+10FFFF
        {"\xff", false},
        {"eight ascii bytes, then \xe9", false},  // behind the eight-byte steps
        {"eight ascii bytes, then \xc3\xa9 and more ascii", true},
        {std::string("nul\0inside", 10), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Foundation::isUtf8(c.text.data(), c.text.size()), c.utf8) << c.text;
    }
}

TEST(Utf8Test, MeasuresSequencesAndTheirIllFormedPrefixes) {
    struct Case {
        std::string bytes;
        std::size_t length;     // 0: ill-formed
        std::size_t illFormed;  // the prefix one U+FFFD replaces
    };
    const Case cases[] = {
        {"A", 1, 0},
        {"\xc3\xa9", 2, 0},
        {"\xe2\x82\xac", 3, 0},
        {"\xf0\x9f\x93\xb7", 4, 0},
        {"\x80", 0, 1},      // a lone continuation byte
        {"\xc1\xbf", 0, 1},  // a lead that is never valid
        {"\xe2\x82", 0, 2},  // cut short by the end
        {"\xe2\x82"
         "A",
         0, 2},                  // cut short by ASCII
        {"\xe0\x9f\xbf", 0, 1},  // overlong: the second byte is out of range
        {"\xf4\x8f\xbf", 0, 3},  // cut short after three good bytes
    };
    for (const Case& c : cases) {
        std::size_t illFormed = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(Foundation::utf8SequenceLength(bytes, c.bytes.size(), &illFormed), c.length)
            << c.bytes;
        EXPECT_EQ(illFormed, c.illFormed) << c.bytes;
    }
}

}  // namespace
