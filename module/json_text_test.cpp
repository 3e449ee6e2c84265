/*
 * Pins the exact text of both writers, the one-line form's escaping and round trip, and the
 * reader's refusals, comment handling and nesting limit; parsed fails the current test when text
 * does not read.
 */
#include "module/json_text.h"

#include "testing/small_stack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using Tamsel::appendJsonString;
using Tamsel::parseJson;
using Tamsel::writeOneLineJson;
using Tamsel::writeStyledJson;

Json::Value parsed(const char* text) {
    Json::Value root;
    EXPECT_TRUE(parseJson(text, root)) << text;
    return root;
}

// Members come out in byte order: "Upper" (0x55) precedes "event" (0x65), and the name whose first
// byte is 0xc3 sorts after every ASCII name; 4000000000 is unsigned and written in full.
TEST(OneLineJsonTest, WritesNestedObjectsAndArraysInByteOrder) {
    Json::Value message(Json::objectValue);
    message["params"]["params"]["totalLength"] = 5;
    message["params"]["params"]["buffer"] = "AAEC";
    message["event"] = "SnapManagerEvent";
    message["list"].append(1);
    message["list"].append("two");
    message["list"].append(Json::Value(Json::objectValue));
    message["list"].append(Json::Value(Json::arrayValue));
    message["list"].append(Json::Value());
    message["list"].append(false);
    message["Upper"] = -3;
    message["\xc3\xa9"] = 4000000000u;
    EXPECT_EQ(writeOneLineJson(message),
              "{ \"Upper\" : -3, \"event\" : \"SnapManagerEvent\", "
              "\"list\" : [ 1, \"two\", {}, [], null, false ], "
              "\"params\" : { \"params\" : { \"buffer\" : \"AAEC\", \"totalLength\" : 5 } }, "
              "\"\xc3\xa9\" : 4000000000 }\n");
}

TEST(OneLineJsonTest, WritesPlainValuesAndEmptyContainers) {
    EXPECT_EQ(writeOneLineJson(Json::Value(Json::objectValue)), "{}\n");
    EXPECT_EQ(writeOneLineJson(Json::Value(Json::arrayValue)), "[]\n");
    EXPECT_EQ(writeOneLineJson(Json::Value()), "null\n");
    EXPECT_EQ(writeOneLineJson(Json::Value(true)), "true\n");
    EXPECT_EQ(writeOneLineJson(Json::Value(Json::Int64(-9000000000))), "-9000000000\n");
    // An integral real keeps ".0", so it reads back as a real, not an int.
    EXPECT_EQ(writeOneLineJson(Json::Value(2.0)), "2.0\n");
    EXPECT_EQ(writeOneLineJson(Json::Value(0.5)), "0.5\n");
    EXPECT_EQ(writeOneLineJson(Json::Value(std::nan(""))), "null\n");
    EXPECT_EQ(writeOneLineJson(Json::Value(-std::numeric_limits<double>::infinity())), "null\n");
}

TEST(OneLineJsonTest, EscapesQuotesBackslashesAndControlsButKeepsHighBytes) {
    // 0xE9 alone is "é" in an ANSI code page and not valid UTF-8.
    const char bytes[] = "a\"b\\c/\b\f\n\r\t\x01\x1f\x7f\xe9\xff\0z";
    // sizeof minus one drops only the literal's own terminator, keeping the embedded zero byte and
    // the z after it.
    const std::string text(bytes, sizeof bytes - 1);
    EXPECT_EQ(writeOneLineJson(Json::Value(text)),
              "\"a\\\"b\\\\c/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\xe9\xff\\u0000z\"\n");

    std::string out = "{ \"x\" : ";
    appendJsonString(out, "q\"\xe9", 3);
    EXPECT_EQ(out, "{ \"x\" : \"q\\\"\xe9\"");
    // Null text with length zero appends just two quotes.
    appendJsonString(out, nullptr, 0);
    EXPECT_EQ(out, "{ \"x\" : \"q\\\"\xe9\"\"\"");
}

TEST(OneLineJsonTest, ValidUtf8OutputReadsBackAsTheSameValue) {
    const char* documents[] = {
        "{\"a\" : [1, -2, 3.25, 1e300, \"x\\u0001\\n\\\"y\"], \"b\" : {\"c\" : null, \"d\" : "
        "true}}",
        "{\"caf\\u00e9\" : \"\xe2\x82\xac \xf0\x9f\x98\x80\", \"e\" : [], \"f\" : {}}",
        "[0.1, 123456789012345678, 18446744073709551615, -0.0]",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        const Json::Value value = parsed(document);
        const std::string written = writeOneLineJson(value);
        // find returns the first line feed, so equality with the last index means the written text
        // has no other.
        EXPECT_EQ(written.find('\n'), written.size() - 1);
        EXPECT_EQ(parsed(written.c_str()), value);
    }
}

TEST(StyledJsonTest, WritesOneMemberPerLineWithFinalLineFeed) {
    Json::Value request(Json::objectValue);
    request["method"] = "snapManager.factory.instance";
    request["params"]["channel"] = 1;
    request["id"] = 3;
    EXPECT_EQ(writeStyledJson(request),
              "{\n   \"id\" : 3,\n   \"method\" : \"snapManager.factory.instance\",\n"
              "   \"params\" : {\n      \"channel\" : 1\n   }\n}\n");
}

TEST(ParseJsonTest, RefusesNullAndUnparsableText) {
    Json::Value root;
    EXPECT_FALSE(parseJson(nullptr, root));
    EXPECT_FALSE(parseJson("", root));
    EXPECT_FALSE(parseJson("{\"a\" : }", root));
    EXPECT_TRUE(parseJson("// a comment\n{\"a\" : 1 /* inline */}", root));
    EXPECT_EQ(root["a"].asInt(), 1);
    // Comments are accepted but not kept on the value.
    EXPECT_FALSE(root.hasComment(Json::commentBefore));
}

TEST(ParseJsonTest, DeepNestingIsRefusedAndFitsAHostStack) {
    // Alternating objects and arrays, just inside and far beyond the reader's limit.
    std::string deepest;
    // Each repetition opens an object and an array, so 499 gives 998 levels and 5000 gives 10000.
    for (int i = 0; i < 499; ++i) deepest += "{\"a\":[";
    for (int i = 0; i < 499; ++i) deepest += "]}";
    std::string tooDeep;
    for (int i = 0; i < 5000; ++i) tooDeep += "{\"a\":[";
    for (int i = 0; i < 5000; ++i) tooDeep += "]}";

    bool parsedDeepest = false;
    // Both flags start opposite to what is expected, so a lambda that never ran fails both checks.
    bool parsedTooDeep = true;
    // runOnStack runs the lambda on a stack of the host's size, and the assertion requires it to
    // report success, so the test checks that the reader fits that stack.
    ASSERT_TRUE(TestUtil::runOnStack(TestUtil::kHostStackSize, [&] {
        Json::Value root;
        parsedDeepest = parseJson(deepest.c_str(), root);
        parsedTooDeep = parseJson(tooDeep.c_str(), root);
    }));
    EXPECT_TRUE(parsedDeepest);
    EXPECT_FALSE(parsedTooDeep);
}

}  // namespace
