/*
 * Tests the method objects that MakeComMethod builds over a Target whose members record each call
 * and its arguments. Each fixture helper creates a fresh method object, and invoke sends replies
 * with id 7 to a sink that keeps their text. Together the tests cover parameter counts, styled
 * parameter templates, the fixed name slots, and how number and text arguments are checked and
 * converted. They also cover requests lacking a params object, unparsable requests, replies,
 * member exceptions and deep nesting on a stack the size of the host's.
 */
#include "foundation/com_method.h"

#include "testing/small_stack.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Foundation::IComInterface;
using Foundation::MakeComMethod;
using Foundation::ReplyDelegate;

/// One member of each shape the module publishes; records every call.
struct Target {
    // Every member appends a line here, so a test can compare both the order of calls and their
    // converted arguments.
    std::vector<std::string> calls;
    bool answer = true;
    // Returned by config; tests set it to escapable text or to null.
    const char* text = "";

    bool subscribe(int channel, const char* event) {
        calls.push_back("subscribe " + std::to_string(channel) + " [" + event + "]");
        return answer;
    }
    const char* config(unsigned device, const char* name) {
        calls.push_back("config " + std::to_string(device) + " [" + name + "]");
        return text;
    }
    bool split(int count) {
        calls.push_back("split " + std::to_string(count));
        return answer;
    }
    bool fullscreen() {
        calls.push_back("fullscreen");
        return answer;
    }
    bool rowCol(int rows, int cols) {
        calls.push_back("rowCol " + std::to_string(rows) + " " + std::to_string(cols));
        return answer;
    }
    bool open(const char* path) {
        calls.push_back(std::string("open [") + path + "]");
        return answer;
    }
    // Throws, to show that invoke catches member exceptions.
    bool fail(int) { throw std::runtime_error("member failed"); }
};

struct ReplySink {
    std::vector<std::string> replies;
    void receive(const char* text) { replies.emplace_back(text); }
};

class ComMethodTest : public ::testing::Test {
protected:
    using Method = std::unique_ptr<IComInterface, Foundation::SlotZeroDeleter>;

    Method subscribe() {
        return Method(MakeComMethod(&target, &Target::subscribe, "channel", "event"));
    }
    Method config() { return Method(MakeComMethod(&target, &Target::config, "deviceID", "name")); }
    Method split() { return Method(MakeComMethod(&target, &Target::split, "num")); }
    Method fullscreen() { return Method(MakeComMethod(&target, &Target::fullscreen)); }
    Method rowCol() { return Method(MakeComMethod(&target, &Target::rowCol, "row", "col")); }
    Method open() { return Method(MakeComMethod(&target, &Target::open, "path")); }

    /// Invokes with request id 7 and a reply delegate bound to `sink`.
    bool invoke(IComInterface& method, const char* request) {
        // A fresh delegate is bound for each call; the id 7 passed below appears in every reply
        // the sink records.
        ReplyDelegate reply = fastdelegate::MakeDelegate<&ReplySink::receive>(&sink);
        return method.invoke(7, request, reply);
    }

    Target target;
    ReplySink sink;
};

TEST_F(ComMethodTest, ParameterCountsFollowTheMember) {
    EXPECT_EQ(fullscreen()->parameterCount(), 0);
    EXPECT_EQ(split()->parameterCount(), 1);
    EXPECT_EQ(open()->parameterCount(), 1);
    EXPECT_EQ(subscribe()->parameterCount(), 2);
    EXPECT_EQ(config()->parameterCount(), 2);
    EXPECT_EQ(rowCol()->parameterCount(), 2);
}

// The styled writer orders members by name, so rowCol's template lists "col" before "row" even
// though the member takes row first.
TEST_F(ComMethodTest, TemplatesAreStyledDefaultsInByteOrder) {
    EXPECT_STREQ(subscribe()->parameterTemplate(),
                 "{\n   \"channel\" : 0,\n   \"event\" : \"\"\n}\n");
    EXPECT_STREQ(rowCol()->parameterTemplate(), "{\n   \"col\" : 0,\n   \"row\" : 0\n}\n");
    EXPECT_STREQ(open()->parameterTemplate(), "{\n   \"path\" : \"\"\n}\n");
    // A method without parameters has the empty template.
    EXPECT_STREQ(fullscreen()->parameterTemplate(), "");
}

TEST_F(ComMethodTest, NamesGoIntoHundredByteSlots) {
    // Zero-filled because the name slots receive only the name's characters and no terminator;
    // these zeros end the strings read back.
    std::vector<char> names(200, 0);
    ASSERT_TRUE(rowCol()->parameterNames(names.data(), 2));
    EXPECT_STREQ(names.data(), "row");
    EXPECT_STREQ(names.data() + 100, "col");

    // The count must equal the parameter count exactly; null names are refused only when there is
    // a parameter to write.
    EXPECT_FALSE(rowCol()->parameterNames(names.data(), 1));
    EXPECT_FALSE(split()->parameterNames(names.data(), 2));
    EXPECT_FALSE(split()->parameterNames(nullptr, 1));
    EXPECT_TRUE(fullscreen()->parameterNames(nullptr, 0));
    EXPECT_FALSE(fullscreen()->parameterNames(names.data(), 1));
}

TEST_F(ComMethodTest, NamesOfNinetyNineCharactersAreRefusedWithNothingWritten) {
    // With slots of 100 bytes, a name must be shorter than 99 characters, so 98 fits and 99 is
    // refused.
    const std::string longest(98, 'a');
    const std::string tooLong(99, 'b');
    std::vector<char> names(200, 0);

    Method fits(MakeComMethod(&target, &Target::split, longest.c_str()));
    ASSERT_TRUE(fits->parameterNames(names.data(), 1));
    EXPECT_EQ(std::string(names.data()), longest);

    // All names are checked before any is written, so refusing the second name leaves the first
    // slot untouched as well.
    std::vector<char> untouched(200, 0);
    Method single(MakeComMethod(&target, &Target::split, tooLong.c_str()));
    EXPECT_FALSE(single->parameterNames(untouched.data(), 1));
    Method second(MakeComMethod(&target, &Target::rowCol, "row", tooLong.c_str()));
    EXPECT_FALSE(second->parameterNames(untouched.data(), 2));
    EXPECT_EQ(untouched, std::vector<char>(200, 0));
}

struct NumberCase {
    const char* argument;
    bool passesCheck;
    int asInt;
    unsigned asUnsigned;
};

// Reals truncate toward zero and clamp to the parameter's range (NaN would
// give 0); integers in 32 bits keep their pattern; 64-bit integers clamp.
const NumberCase kNumberCases[] = {
    {"7", true, 7, 7u},
    {"3.9", true, 3, 3u},
    {"-3.9", true, -3, 0u},
    {"-1", true, -1, UINT_MAX},
    {"3000000000", true, -1294967296, 3000000000u},
    {"5000000000", true, INT_MAX, UINT_MAX},
    {"-5000000000", true, INT_MIN, 0u},
    {"1e10", true, INT_MAX, UINT_MAX},
    {"-1e10", true, INT_MIN, 0u},
    {"1e300", true, INT_MAX, UINT_MAX},
    {"true", false, 0, 0u},
    {"\"5\"", false, 0, 0u},
    {"null", false, 0, 0u},
    {"[1]", false, 0, 0u},
    {"{\"a\" : 1}", false, 0, 0u},
};

TEST_F(ComMethodTest, NumberArgumentsAreCheckedAndConverted) {
    for (const NumberCase& c : kNumberCases) {
        SCOPED_TRACE(c.argument);
        // Cleared for each case so that exactly two calls, one per method, are compared at the
        // end.
        target.calls.clear();
        const std::string splitRequest =
            std::string("{\"params\" : {\"num\" : ") + c.argument + "}}";
        EXPECT_EQ(split()->checkParameters(1, splitRequest.c_str()), c.passesCheck);
        // invoke does not run the check, so even a refused argument reaches the member; it arrives
        // as 0.
        EXPECT_TRUE(invoke(*split(), splitRequest.c_str()));

        const std::string configRequest =
            std::string("{\"params\" : {\"deviceID\" : ") + c.argument + ", \"name\" : \"n\"}}";
        EXPECT_EQ(config()->checkParameters(2, configRequest.c_str()), c.passesCheck);
        EXPECT_TRUE(invoke(*config(), configRequest.c_str()));

        EXPECT_EQ(target.calls,
                  (std::vector<std::string>{"split " + std::to_string(c.asInt),
                                            "config " + std::to_string(c.asUnsigned) + " [n]"}));
    }
}

// JSON text cannot hold them, but a value the reader builds never reaches an
// undefined conversion either.
TEST(NumberArgumentTest, NonFiniteRealsClampAndNanIsZero) {
    using Foundation::Detail::numberArgument;
    const double infinity = std::numeric_limits<double>::infinity();
    // Json::Value built from a double holds a real, so these take the truncating path.
    EXPECT_EQ(numberArgument<int>(Json::Value(std::nan(""))), 0);
    EXPECT_EQ(numberArgument<unsigned>(Json::Value(std::nan(""))), 0u);
    EXPECT_EQ(numberArgument<int>(Json::Value(infinity)), INT_MAX);
    EXPECT_EQ(numberArgument<int>(Json::Value(-infinity)), INT_MIN);
    EXPECT_EQ(numberArgument<unsigned>(Json::Value(infinity)), UINT_MAX);
    EXPECT_EQ(numberArgument<unsigned>(Json::Value(-infinity)), 0u);
}

TEST_F(ComMethodTest, TextArgumentsMustBeStrings) {
    // A number where text is expected fails the check, but invoke still calls and passes "".
    const char* wrong = "{\"params\" : {\"channel\" : 1, \"event\" : 5}}";
    EXPECT_FALSE(subscribe()->checkParameters(2, wrong));
    EXPECT_TRUE(invoke(*subscribe(), wrong));

    // The extra "other" member is ignored, and the UTF-8 bytes reach the member unchanged.
    const char* right =
        "{\"params\" : {\"channel\" : 2, \"event\" : \"Mot\xc3\xa9\"}, \"other\" : 1}";
    EXPECT_TRUE(subscribe()->checkParameters(2, right));
    // Valid params are still refused when the count does not match the method's two parameters.
    EXPECT_FALSE(subscribe()->checkParameters(1, right));
    EXPECT_TRUE(invoke(*subscribe(), right));

    EXPECT_EQ(target.calls,
              (std::vector<std::string>{"subscribe 1 []", "subscribe 2 [Mot\xc3\xa9]"}));
}

TEST_F(ComMethodTest, RequestsWithoutParamsObjectHoldNoParameters) {
    // None of these holds a params object. The root is not an object, params is missing, or params
    // is a number or an array. So the check fails, while invoke calls with 0 and "" and sends a
    // reply.
    const char* requests[] = {"{}", "{\"params\" : 5}", "{\"params\" : [1, \"a\"]}", "[1]",
                              "5",  "\"params\""};
    for (const char* request : requests) {
        SCOPED_TRACE(request);
        target.calls.clear();
        sink.replies.clear();
        EXPECT_FALSE(subscribe()->checkParameters(2, request));
        EXPECT_FALSE(open()->checkParameters(1, request));
        EXPECT_TRUE(invoke(*subscribe(), request));
        EXPECT_TRUE(invoke(*open(), request));
        EXPECT_EQ(target.calls, (std::vector<std::string>{"subscribe 0 []", "open []"}));
        EXPECT_EQ(sink.replies.size(), 2u);
    }
}

TEST_F(ComMethodTest, UnparsableRequestsAreRefusedWithoutCallOrReply) {
    // When parsing fails, invoke returns false before calling the member, so no call and no reply
    // are recorded.
    const char* requests[] = {"", "{", "{\"params\" : {\"num\" : }}", "not json"};
    for (const char* request : requests) {
        SCOPED_TRACE(request);
        EXPECT_FALSE(split()->checkParameters(1, request));
        EXPECT_FALSE(invoke(*split(), request));
    }
    // A null request is refused like an unparsable one.
    EXPECT_FALSE(split()->checkParameters(1, nullptr));
    EXPECT_FALSE(invoke(*split(), nullptr));
    EXPECT_TRUE(target.calls.empty());
    EXPECT_TRUE(sink.replies.empty());
}

TEST_F(ComMethodTest, MethodsWithoutParametersAcceptAnyRequest) {
    // With no parameters, checkParameters compares only the count and invoke never parses, so text
    // that is not JSON, and even null, is accepted.
    EXPECT_TRUE(fullscreen()->checkParameters(0, "not json"));
    EXPECT_TRUE(fullscreen()->checkParameters(0, nullptr));
    EXPECT_FALSE(fullscreen()->checkParameters(1, "{}"));
    EXPECT_TRUE(invoke(*fullscreen(), "not json"));
    EXPECT_TRUE(invoke(*fullscreen(), nullptr));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"fullscreen", "fullscreen"}));
    EXPECT_EQ(sink.replies.size(), 2u);
}

TEST_F(ComMethodTest, RepliesAreStyledWithIdAndResult) {
    target.answer = false;
    ASSERT_TRUE(invoke(*rowCol(), "{\"params\" : {\"row\" : 2, \"col\" : 3}}"));
    // The writer escapes the quote, backslash and newline in the result text.
    target.text = "a\"b\\c\nd";
    ASSERT_TRUE(invoke(*config(), "{\"params\" : {\"deviceID\" : 1, \"name\" : \"x\"}}"));
    // A null result text is replied as "".
    target.text = nullptr;
    ASSERT_TRUE(invoke(*config(), "{\"params\" : {\"deviceID\" : 1, \"name\" : \"x\"}}"));

    EXPECT_EQ(target.calls[0], "rowCol 2 3");
    EXPECT_EQ(sink.replies, (std::vector<std::string>{
                                "{\n   \"id\" : 7,\n   \"result\" : false\n}\n",
                                "{\n   \"id\" : 7,\n   \"result\" : \"a\\\"b\\\\c\\nd\"\n}\n",
                                "{\n   \"id\" : 7,\n   \"result\" : \"\"\n}\n"}));
}

TEST_F(ComMethodTest, ReplyIsTrueWhateverTheMemberAnswers) {
    target.answer = true;
    ASSERT_TRUE(invoke(*open(), "{\"params\" : {\"path\" : \"C:\\\\a b\"}}"));
    EXPECT_EQ(target.calls[0], "open [C:\\a b]");
    EXPECT_EQ(sink.replies[0], "{\n   \"id\" : 7,\n   \"result\" : true\n}\n");
}

TEST_F(ComMethodTest, EmptyReplyDelegateStillCalls) {
    ReplyDelegate empty;
    // invoke still calls the member and returns true when given an empty reply delegate.
    EXPECT_TRUE(split()->invoke(1, "{\"params\" : {\"num\" : 4}}", empty));
    EXPECT_EQ(target.calls, std::vector<std::string>{"split 4"});
}

TEST_F(ComMethodTest, MemberExceptionsStayInside) {
    Method failing(MakeComMethod(&target, &Target::fail, "num"));
    // The member's exception is caught inside invoke, which returns false and sends no reply.
    EXPECT_FALSE(invoke(*failing, "{\"params\" : {\"num\" : 1}}"));
    EXPECT_TRUE(sink.replies.empty());
}

/// A request whose "params" member holds `depth` nested arrays.
std::string nestedRequest(int depth) {
    // For example, a depth of 2 gives {"params" : [[]]}.
    return "{\"params\" : " + std::string(depth, '[') + std::string(depth, ']') + "}";
}

TEST_F(ComMethodTest, DeepNestingIsRefusedAndFitsAHostStack) {
    // The root object plus 998 arrays parses, but params is then not an object: the check fails
    // and invoke calls split with 0. Nesting 2000 deep is refused, so that invoke returns false
    // and adds no call.
    const std::string deepest = nestedRequest(998);
    const std::string tooDeep = nestedRequest(2000);
    bool checkedDeepest = true;
    bool invokedDeepest = false;
    bool checkedTooDeep = true;
    bool invokedTooDeep = true;
    // Both the check and invoke run on a stack the size of the host's, so parsing the deepest
    // accepted request must fit within it.
    ASSERT_TRUE(TestUtil::runOnStack(TestUtil::kHostStackSize, [&] {
        checkedDeepest = split()->checkParameters(1, deepest.c_str());
        invokedDeepest = invoke(*split(), deepest.c_str());
        checkedTooDeep = split()->checkParameters(1, tooDeep.c_str());
        invokedTooDeep = invoke(*split(), tooDeep.c_str());
    }));
    EXPECT_FALSE(checkedDeepest);
    EXPECT_TRUE(invokedDeepest);
    EXPECT_FALSE(checkedTooDeep);
    EXPECT_FALSE(invokedTooDeep);
    EXPECT_EQ(target.calls, std::vector<std::string>{"split 0"});
}

}  // namespace
