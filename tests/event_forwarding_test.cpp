// Device events as the client receives them: every message byte for byte.
#include "tests/event_subscriber_host.h"

#include <json/json.h>

#include <climits>
#include <clocale>

#include "module/base64.h"

namespace {

using EventSubscriberTesting::EventSubscriberHost;
using Strings = std::vector<std::string>;
using Bytes = std::vector<unsigned char>;

// kMotionQuoted is kMotion with every quote escaped, as the event text appears inside the string
// value of the client's "event" field.
const char kMotion[] = R"({"params":{"info":{"Events":[{"Code":"VideoMotion"}]}}})";
const char kMotionQuoted[] = R"({\"params\":{\"info\":{\"Events\":[{\"Code\":\"VideoMotion\"}]}}})";

/// A whole message around the fields, as the client receives it.
std::string clientMessage(const std::string& fields) {
    // Messages are compared byte for byte, so the spacing, the key order and the trailing newline
    // built here must match what the client receives exactly.
    return "{ \"event\" : \"SnapManagerEvent\", \"params\" : { \"params\" : { " + fields +
           " } } }\n";
}

// An event's first message carries the whole event text as a quoted string, plus totalLength: the
// base64 length plus one for the terminator. For example, 3 bytes give "AQID", 4 characters, so
// totalLength is 5. It is 0 when no data goes.
std::string eventMessage(const std::string& quotedText, long long total) {
    return clientMessage("\"event\" : \"" + quotedText +
                         "\", \"totalLength\" : " + std::to_string(total));
}

// Here covered fills bufferLengtn: the count of base64 buffer positions this chunk accounts for,
// terminator included. So the last chunk of "AQID" covers 5 while its buffer holds 4 characters.
std::string chunkMessage(const std::string& buffer, long long covered, const std::string& code,
                         long long total) {
    return clientMessage("\"buffer\" : \"" + buffer +
                         "\", \"bufferLengtn\" : " + std::to_string(covered) + ", \"code\" : \"" +
                         code + "\", \"totalLength\" : " + std::to_string(total));
}

// The count Base64Encode returns is treated as including the terminator, so resizing to total - 1
// keeps only the encoded characters.
std::string base64Text(const Bytes& bytes) {
    std::string text(
        static_cast<size_t>(Tamsel::base64BufferSize(static_cast<long long>(bytes.size()))), '\0');
    const int total = Tamsel::Base64Encode(bytes.data(), &text[0], static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(total - 1));
    return text;
}

/// The fields of one message.
Json::Value fieldsOf(const std::string& message) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void. A failed parse leaves root null and yields null fields.
    Json::Value root;
    EXPECT_TRUE(Json::Reader().parse(message, root, false));
    return root["params"]["params"];
}

// Each delivery clears the client's messages first, so a test sees only that event's messages. It
// also requires deliverEvent to return 1, one handler called per delivery.
struct EventForwardingTest : EventSubscriberHost {
    void SetUp() override { subscribe(); }
    Strings deliver(const char* text, const Bytes& data) {
        return deliver(text, data.data(), static_cast<int>(data.size()));
    }
    Strings deliver(const char* text, const unsigned char* data, int length) {
        framework.clearClientMessages();
        EXPECT_EQ(devices.deliverEvent(text, data, length), 1);
        return framework.clientMessages();
    }
};

// 3 bytes encode to "AQID". With the terminator that is 5, all covered by a single chunk.
TEST_F(EventForwardingTest, ThreeBytesMakeAnEventMessageAndOneChunk) {
    EXPECT_EQ(deliver(kMotion, Bytes{1, 2, 3}),
              (Strings{eventMessage(kMotionQuoted, 5), chunkMessage("AQID", 5, "VideoMotion", 5)}));
}

// 37500 bytes are 50000 characters: the terminator travels in a chunk of its own.
TEST_F(EventForwardingTest, ChunksCoverTheBase64BufferWithItsTerminator) {
    // 37500 bytes are 12500 groups of 3, so 50000 'A' characters fill the first chunk exactly.
    // That leaves an empty second chunk covering only the terminator, for a total of 50001.
    const Bytes exact(37500, 0);
    EXPECT_EQ(deliver(kMotion, exact),
              (Strings{eventMessage(kMotionQuoted, 50001),
                       chunkMessage(std::string(50000, 'A'), 50000, "VideoMotion", 50001),
                       chunkMessage("", 1, "VideoMotion", 50001)}));
    // One more byte adds the padded group "/w==". That makes 50004 characters, so the total is
    // 50005 and the second chunk covers 5.
    Bytes oneMore(37501, 0);
    oneMore.back() = 0xFF;
    EXPECT_EQ(deliver(kMotion, oneMore),
              (Strings{eventMessage(kMotionQuoted, 50005),
                       chunkMessage(std::string(50000, 'A'), 50000, "VideoMotion", 50005),
                       chunkMessage("/w==", 5, "VideoMotion", 50005)}));
}

TEST_F(EventForwardingTest, ChunksJoinToTheWholeBase64Text) {
    // The varying byte pattern makes a misplaced or repeated chunk change the joined text.
    Bytes data(200001);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7 + i / 251);
    const Strings messages = deliver(kMotion, data);
    const std::string whole = base64Text(data);
    const long long total = static_cast<long long>(whole.size()) + 1;
    // The result is one event message plus ceil(total / 50000) chunks. 200001 bytes give 66667
    // groups, 266668 characters, total 266669, so 6 chunks and 7 messages.
    ASSERT_EQ(messages.size(), 1 + (total + 49999) / 50000);
    EXPECT_EQ(messages[0], eventMessage(kMotionQuoted, total));
    std::string joined;
    long long covered = 0;
    for (size_t i = 1; i < messages.size(); ++i) {
        const Json::Value fields = fieldsOf(messages[i]);
        const std::string buffer = fields["buffer"].asString();
        // The message is rebuilt from its own parsed buffer and length, which checks its exact
        // layout, code and total.
        EXPECT_EQ(messages[i],
                  chunkMessage(buffer, fields["bufferLengtn"].asInt64(), "VideoMotion", total));
        // Every chunk but the last is full; only the last may be shorter.
        if (i + 1 < messages.size()) {
            EXPECT_EQ(buffer.size(), 50000u);
        }
        joined += buffer;
        covered += fields["bufferLengtn"].asInt64();
    }
    EXPECT_EQ(joined, whole);
    // The covered counts add up to the total, terminator included.
    EXPECT_EQ(covered, total);
}

TEST_F(EventForwardingTest, WithoutUsableDataOnlyTheEventMessageGoes) {
    const unsigned char bytes[3] = {1, 2, 3};
    // Null data, or a length of zero or below, still sends the event message, with totalLength 0
    // and no chunk.
    const Strings alone = {eventMessage(kMotionQuoted, 0)};
    EXPECT_EQ(deliver(kMotion, nullptr, 0), alone);
    EXPECT_EQ(deliver(kMotion, bytes, 0), alone);
    EXPECT_EQ(deliver(kMotion, nullptr, 3), alone);
    EXPECT_EQ(deliver(kMotion, bytes, -3), alone);
    // A length whose base64Text size does not fit an int is refused before any byte is read.
    EXPECT_EQ(deliver(kMotion, bytes, INT_MAX), alone);
    // 1610612734 bytes round up to 536870912 groups of four characters. That is 2147483648,
    // already past INT_MAX before the terminator is counted.
    EXPECT_EQ(deliver(kMotion, bytes, 1610612734), alone);
}

TEST_F(EventForwardingTest, CodeThatIsMissingOrNotTextTravelsAsEmpty) {
    // The data still goes. Only the chunk's code becomes empty when the first record has no string
    // "Code", or is not an object at all.
    for (const char* text : {R"({"params":{"info":{"Events":[{}]}}})",
                             R"({"params":{"info":{"Events":[{"Code":7}]}}})",
                             R"({"params":{"info":{"Events":[{"Code":["x"]}]}}})",
                             R"({"params":{"info":{"Events":[5]}}})"}) {
        SCOPED_TRACE(text);
        const Strings messages = deliver(text, Bytes{1, 2, 3});
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[1], chunkMessage("AQID", 5, "", 5));
    }
}

TEST_F(EventForwardingTest, EventsWithoutARecordSendNothing) {
    // Here nothing at all reaches the client, not even the event message. This covers unparsable
    // or null text, a missing or empty Events array, and a first record that is null. In contrast,
    // a number as the first record still sends, as tested above.
    const char* const texts[] = {R"({"params":{"info":{"Events":[]}}})",
                                 R"({"params":{"info":{}}})",
                                 R"({"params":{"info":{"Events":{"Code":"x"}}}})",
                                 R"({"params":{"info":{"Events":"x"}}})",
                                 R"({"params":{"info":[1]}})",
                                 R"({"params":7})",
                                 R"([1,2])",
                                 R"("text")",
                                 R"({"params":{"info":{"Events":[null]}}})",
                                 "not JSON",
                                 "",
                                 nullptr};
    for (const char* text : texts) {
        SCOPED_TRACE(text ? text : "null");
        EXPECT_TRUE(deliver(text, Bytes{1, 2, 3}).empty());
    }
}

TEST_F(EventForwardingTest, EventTextIsEscapedAndOnlyTheFirstRecordCounts) {
    // The raw text holds an escaped quote in the first Code, a tab escape, a second record and a
    // trailing newline.
    const char text[] =
        "{\"params\":{\"info\":{\"Events\":[{\"Code\":\"A\\\"B\"},{\"Code\":\"C\"}]}},"
        "\"note\":\"tab\\there\"}\n";
    const Strings messages = deliver(text, Bytes{0});
    ASSERT_EQ(messages.size(), 2u);
    // Within the event string, each quote and backslash of the raw text gains a backslash, and the
    // newline becomes \n.
    EXPECT_EQ(
        messages[0],
        eventMessage(
            "{\\\"params\\\":{\\\"info\\\":{\\\"Events\\\":[{\\\"Code\\\":\\\"A\\\\\\\"B\\\"},"
            "{\\\"Code\\\":\\\"C\\\"}]}},\\\"note\\\":\\\"tab\\\\there\\\"}\\n",
            5));
    // Only the first record's Code, A"B, is used. The single zero byte encodes to "AA==", total 5.
    EXPECT_EQ(messages[1], chunkMessage("AA==", 5, "A\\\"B", 5));
}

#if !defined(_WIN32)
// The event text reaches the client in the locale's character set, its bytes
// unchanged (no \u escapes); a character the set cannot hold becomes "?".
TEST_F(EventForwardingTest, EventTextIsInTheAnsiCodePage) {
    // The locale is process-wide, so it is saved here and restored before the final check.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    const char text[] = "{\"params\":{\"info\":{\"Events\":[{\"Code\":\"Caf\xc3\xa9\"}]}}}";
    // In the "C" locale the two UTF-8 bytes of é must come out as a single "?".
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    const Strings plain = deliver(text, nullptr, 0);
    // C.UTF-8 may not exist on the host, so the unchanged-bytes check runs only where it does.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) {
        const Strings unicode = deliver(text, nullptr, 0);
        EXPECT_EQ(
            unicode,
            (Strings{eventMessage("{\\\"params\\\":{\\\"info\\\":{\\\"Events\\\":[{\\\"Code\\\":"
                                  "\\\"Caf\xc3\xa9\\\"}]}}}",
                                  0)}));
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    EXPECT_EQ(plain,
              (Strings{eventMessage("{\\\"params\\\":{\\\"info\\\":{\\\"Events\\\":[{\\\"Code\\\":"
                                    "\\\"Caf?\\\"}]}}}",
                                    0)}));
}
#endif

TEST_F(EventForwardingTest, UnboundNotifyClientDropsTheMessages) {
    // With notifyClient unbound, no message reaches the client, yet delivery still reports one
    // handler called.
    framework.context.notifyClient = {};
    EXPECT_TRUE(deliver(kMotion, Bytes(40000, 1)).empty());
}

// --- picture-compare events ----------------------------------------------------

std::string pictureEvent(const std::string& imageInfo) {
    return R"({"params":{"info":{"Events":[{"Code":"CitizenPictureCompare","Data":{"ImageInfo":)" +
           imageInfo + "}}]}}}";
}

// Only quotes and backslashes are escaped, which covers every picture-event text these tests
// build.
std::string jsonQuoted(const std::string& text) {
    std::string quoted;
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted;
}

// Unlike eventMessage, a picture event's first message has no totalLength.
std::string pictureEventMessage(const std::string& text) {
    return clientMessage("\"event\" : \"" + jsonQuoted(text) + "\"");
}

// Picture messages have no bufferLengtn, and totalLength is the buffer length plus one.
std::string pictureMessage(const std::string& buffer) {
    return clientMessage("\"buffer\" : \"" + buffer + "\", \"code\" : \"CitizenPictureCompare\", " +
                         "\"totalLength\" : " + std::to_string(buffer.size() + 1));
}

using PictureCompareTest = EventForwardingTest;

TEST_F(PictureCompareTest, EachPictureTravelsWholeInItsOwnMessage) {
    // Whole-valued floats such as 3.0 are accepted. Bytes 1–3 encode to "AQID", and bytes 4–7 to
    // "BAUGBw==".
    const std::string text =
        pictureEvent(R"([{"Offset":0,"Length":3},{"Offset":3.0,"Length":4.0}])");
    EXPECT_EQ(
        deliver(text.c_str(), Bytes{1, 2, 3, 4, 5, 6, 7}),
        (Strings{pictureEventMessage(text), pictureMessage("AQID"), pictureMessage("BAUGBw==")}));
}

TEST_F(PictureCompareTest, LargePictureIsNotCutAndPicturesMayRepeat) {
    // The 37500-byte picture becomes one message of 50000 characters, not split the way plain
    // event data is. The repeated entry is sent twice, each time as "+w==".
    Bytes data(37510, 0);
    data[37500] = 0xFB;
    const std::string text = pictureEvent(
        R"([{"Offset":0,"Length":37500},{"Offset":37500,"Length":1},{"Offset":37500,"Length":1}])");
    EXPECT_EQ(deliver(text.c_str(), data),
              (Strings{pictureEventMessage(text), pictureMessage(std::string(50000, 'A')),
                       pictureMessage("+w=="), pictureMessage("+w==")}));
}

TEST_F(PictureCompareTest, WithoutPicturesOnlyTheEventMessageGoes) {
    // An ImageInfo that is empty or not an array, or an event with no Data, sends only the event
    // message.
    for (const char* info : {"[]", "{}", "\"x\"", "null"}) {
        const std::string text = pictureEvent(info);
        EXPECT_EQ(deliver(text.c_str(), Bytes{1, 2, 3}), (Strings{pictureEventMessage(text)}));
    }
    const std::string noData =
        R"({"params":{"info":{"Events":[{"Code":"CitizenPictureCompare"}]}}})";
    EXPECT_EQ(deliver(noData.c_str(), Bytes{1}), (Strings{pictureEventMessage(noData)}));
}

// A picture that cannot be read still gets its message, empty, in its place.
TEST_F(PictureCompareTest, PicturesOutsideTheDataAreNeverRead) {
    // Offset and Length must be non-negative integers whose sum stays within the data. Offset 5
    // with Length 3 ends at 8, past the 7 bytes.
    const char* unreadable[] = {
        R"({"Offset":0})",             // no "Length"
        R"({"Offset":5,"Length":3})",  // beyond the end
        R"({"Offset":0,"Length":9})",  // longer than the data
        R"({"Offset":-1,"Length":3})",
        R"({"Offset":0,"Length":-3})",
        R"({"Offset":2147483647,"Length":2147483647})",
        R"({"Offset":4294967296,"Length":1})",
        R"({"Offset":"0","Length":3})",
        R"({"Offset":0,"Length":2.5})",
        R"({"Offset":0,"Length":true})",
        R"({"Offset":0,"Length":[3]})",
        R"(3)",
    };
    const Bytes data{1, 2, 3, 4, 5, 6, 7};
    for (const char* element : unreadable) {
        SCOPED_TRACE(element);
        const std::string text =
            pictureEvent(std::string("[") + element + R"(,{"Length":3},{"Offset":4,"Length":3}])");
        EXPECT_EQ(deliver(text.c_str(), data),
                  (Strings{pictureEventMessage(text), pictureMessage(""), pictureMessage("AQID"),
                           pictureMessage("BQYH")}));
    }
    const std::string text = pictureEvent(R"([{"Offset":0,"Length":3}])");
    // With null data or a negative length, even a valid entry gets an empty picture message.
    EXPECT_EQ(deliver(text.c_str(), nullptr, 3),
              (Strings{pictureEventMessage(text), pictureMessage("")}));
    EXPECT_EQ(deliver(text.c_str(), data.data(), -1),
              (Strings{pictureEventMessage(text), pictureMessage("")}));
}

}  // namespace
