/*
 * Checks the compact JSON form: byte-sorted members, no blanks, null written as null, bytes of
 * 0x80 and above left unchanged, and quotes, backslashes and control characters escaped.
 */
#include "foundation/json_io.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Foundation::writeCompactJson;

TEST(JsonIoTest, CompactFormHasNoBlanksAndSortedMembers) {
    Json::Value value(Json::objectValue);
    value["b"] = 1;
    value["a"]["list"].append("x");
    value["a"]["list"].append(2.5);
    // A default Json::Value is null, so the member is written as null.
    value["c"] = Json::Value();
    EXPECT_EQ(writeCompactJson(value), R"({"a":{"list":["x",2.5]},"b":1,"c":null})");
}

TEST(JsonIoTest, CompactFormKeepsBytesAboveAsciiAndEscapesTheRest) {
    struct Case {
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"Cam\xc3\xa9ra", "\"Cam\xc3\xa9ra\""},  // UTF-8 as it is
        {"Cam\xe9ra", "\"Cam\xe9ra\""},          // the ANSI é, not "\ufffd"
        {"q\"b\\", R"("q\"b\\")"},               // quote and backslash
        {"tab\tline\n", R"("tab\tline\n")"},     // control characters
        {std::string("\x01", 1), R"("\u0001")"},
    };
    // Each text is wrapped in a string value, so the expected output includes the surrounding
    // quotes.
    for (const Case& c : cases) EXPECT_EQ(writeCompactJson(Json::Value(c.text)), c.written);
}

}  // namespace
