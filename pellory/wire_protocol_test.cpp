/*
 * Exercises readRequest: a request with and without params, a table of frames it must refuse with
 * the JSON-RPC code and id of the error frame, slashes inside strings that are no comment, and
 * nesting too deep for the reader. Each refusal is checked by parsing its error frame back.
 */
#include "pellory/wire_protocol.h"

#include <gtest/gtest.h>

namespace {

using Pellory::readRequest;

// Reads an error frame back, ignoring comments; text that does not parse leaves the value null, so
// the member checks in the loop fail rather than pass.
Json::Value parsed(const std::string& text) {
    Json::Value value;
    Json::Reader().parse(text, value, false);
    return value;
}

TEST(WireProtocolTest, ReadsARequest) {
    Pellory::Request request;
    std::string error;
    ASSERT_TRUE(
        readRequest(R"({"id":7,"method":"SetSplitNum","params":{"num":4}})", request, error));
    EXPECT_EQ(request.id, 7);
    EXPECT_EQ(request.method, "SetSplitNum");
    EXPECT_EQ(request.paramCount, 1);
    // An id of -1 is a valid 32-bit integer; with "params" left out, params becomes null and the
    // count 0, replacing what the first read left in the same Request.
    ASSERT_TRUE(readRequest(R"({"id":-1,"method":"SetFullscreen"})", request, error));
    EXPECT_EQ(request.paramCount, 0);
    EXPECT_TRUE(request.params.isNull());
}

TEST(WireProtocolTest, RefusesWhatIsNoRequestWithItsCode) {
    struct Case {
        const char* frame;
        int code;
        Json::Value id;
    };
    // The id is null except in the three cases with id 3, where "id" passed its checks before a
    // later member failed. 4294967296 does not fit an int, and 1.0, 1e2, 01 and -01 are refused by
    // how they are written.
    const Case cases[] = {
        {"", Pellory::kParseError, Json::Value()},
        {"{\"id\":1,", Pellory::kParseError, Json::Value()},
        {"{\"id\":1,\"method\":\"a\"} trailing", Pellory::kParseError, Json::Value()},
        {"[1,2]", Pellory::kInvalidRequest, Json::Value()},
        {"42", Pellory::kInvalidRequest, Json::Value()},
        {R"({"method":"a"})", Pellory::kInvalidRequest, Json::Value()},
        {R"({"id":"1","method":"a"})", Pellory::kInvalidRequest, Json::Value()},
        {R"({"id":1.5,"method":"a"})", Pellory::kInvalidRequest, Json::Value()},
        {R"({"id":true,"method":"a"})", Pellory::kInvalidRequest, Json::Value()},
        {R"({"id":4294967296,"method":"a"})", Pellory::kInvalidRequest, Json::Value()},
        {R"({"id":3})", Pellory::kInvalidRequest, Json::Value(3)},
        {R"({"id":3,"method":5})", Pellory::kInvalidRequest, Json::Value(3)},
        {R"({"id":3,"method":"a","params":[1]})", Pellory::kInvalidParams, Json::Value(3)},
        // Strictly RFC 8259, and an id written as an integer.
        {R"({"id":1.0,"method":"a"})", Pellory::kInvalidRequest, Json::Value()},
        {R"({"id":1e2,"method":"a"})", Pellory::kInvalidRequest, Json::Value()},
        {R"({"id":01,"method":"a"})", Pellory::kInvalidRequest, Json::Value()},
        {R"({"id":-01,"method":"a"})", Pellory::kInvalidRequest, Json::Value()},
        {R"({"id":1,"method":"a",})", Pellory::kParseError, Json::Value()},
        {R"({"id":1,"method":"a","params":{"n":[1,]}})", Pellory::kParseError, Json::Value()},
        {"{\"id\":1, /* note */ \"method\":\"a\"}", Pellory::kParseError, Json::Value()},
        {"{\"id\":1,\"method\":\"a\"} // note", Pellory::kParseError, Json::Value()},
        {R"({'id':1,"method":"a"})", Pellory::kParseError, Json::Value()},
        {R"({"id":1,"id":2,"method":"a"})", Pellory::kParseError, Json::Value()},
    };
    Pellory::Request kept;
    std::string unused;
    EXPECT_TRUE(readRequest(R"({"id":0,"method":"a/b","params":{"p":"//\"/*"}})", kept, unused))
        << "a slash inside a string is text";
    for (const Case& c : cases) {
        Pellory::Request request;
        std::string error;
        EXPECT_FALSE(readRequest(c.frame, request, error)) << c.frame;
        const Json::Value reply = parsed(error);
        EXPECT_EQ(reply["error"]["code"].asInt(), c.code) << c.frame;
        EXPECT_TRUE(reply["error"]["message"].isString()) << c.frame;
        EXPECT_EQ(reply["id"], c.id) << c.frame;
    }
}

// 100000 opening brackets exceed the reader's nesting limit; parseStrict turns the reader's
// exception into a parse error.
TEST(WireProtocolTest, NestingBeyondTheReadersLimitIsAParseError) {
    Pellory::Request request;
    std::string error;
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(readRequest(deep, request, error));
    EXPECT_EQ(parsed(error)["error"]["code"].asInt(), Pellory::kParseError);
}

}  // namespace
