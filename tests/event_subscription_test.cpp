// Subscription control and the configuration query, as the device sees the
// requests: texts byte for byte, buffers, capacities, time-outs and devices.
#include "tests/event_subscriber_host.h"

#include <json/json.h>

#include <cstring>

namespace {

using EventSubscriberTesting::EventSubscriberHost;
using EventSubscriberTesting::fileProcRequest;
using Strings = std::vector<std::string>;

// These are the exact reply texts for a boolean result with id 1: three-space indent, one key per
// line, trailing newline.
const std::string kTrueReply = "{\n   \"id\" : 1,\n   \"result\" : true\n}\n";
const std::string kFalseReply = "{\n   \"id\" : 1,\n   \"result\" : false\n}\n";

// The instance request has params 0 and no "object" field, unlike the attach and detach requests.
const char kInstanceRequest[] =
    "{\n"
    "   \"method\" : \"snapManager.factory.instance\",\n"
    "   \"params\" : 0\n"
    "}\n";

/// The "object" line of the last request the devices received.
std::string lastObject(const TestUtil::RemoteDeviceManager& devices) {
    // The search relies on the three-space indent fileProcRequest gives the "object" line. The
    // line is cut at its newline, so instance 7 yields "   \"object\" : 7,".
    const std::string text = devices.requests().back().text;
    const size_t begin = text.find("   \"object\"");
    return text.substr(begin, text.find('\n', begin) - begin);
}

using EventSubscriptionTest = EventSubscriberHost;

TEST_F(EventSubscriptionTest, SubscribeSendsInstanceThenAttachRequest) {
    wire();
    // Subscribing sends two requests, each after a getDeviceID call. The first is the instance
    // request; the second is the attach with the instance from the reply (7), channel 2 and the
    // event name.
    deviceManager.deviceId = 5;
    devices.reply("snapManager.factory.instance", R"({"result":7})");
    EXPECT_EQ(call("SubscribeEvent", R"({"channel":2,"event":"VideoMotion"})"), kTrueReply);
    EXPECT_EQ(log.calls(),
              (Strings{"getDeviceID", "sendRequest 5 snapManager.factory.instance", "getDeviceID",
                       "sendAttachRequest 5 snapManager.attachFileProc"}));
    const auto requests = devices.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].text, kInstanceRequest);
    EXPECT_EQ(requests[1].text,
              fileProcRequest("snapManager.attachFileProc", "7", "2", "\"VideoMotion\""));
    // Both requests share the device id, a capacity of 1023, a time-out of 20000 and a zeroed
    // buffer.
    for (const auto& request : requests) {
        EXPECT_EQ(request.deviceId, 5u);
        EXPECT_EQ(request.capacity, 1023);
        EXPECT_EQ(request.timeout, 20000);
        EXPECT_TRUE(request.bufferZeroed);
    }
    // Only the attach request carries a handler, and the devices keep it for later events.
    EXPECT_TRUE(requests[1].hadHandler);
    EXPECT_EQ(devices.handlerCount(), 1);
}

TEST_F(EventSubscriptionTest, NegativeChannelSubscribesNothing) {
    wire();
    // A negative channel is refused before any host call: the answer is false and the log stays
    // empty.
    EXPECT_EQ(call("SubscribeEvent", R"({"channel":-1,"event":"All"})"), kFalseReply);
    EXPECT_TRUE(log.calls().empty());
}

TEST_F(EventSubscriptionTest, UnsubscribeSendsNegativeChannelsAsTheyAre) {
    wire();
    // The device id -2 reaches the device as 4294967294, that is 2^32 - 2. Unsubscribing does not
    // check the channel, so -3 goes into the detach text.
    deviceManager.deviceId = -2;  // reaches the device as its 32-bit pattern
    EXPECT_EQ(call("UnSubscribeEvent", R"({"channel":-3,"event":"Caf\u00e9"})"), kTrueReply);
    EXPECT_EQ(log.calls(),
              (Strings{"getDeviceID", "sendRequest 4294967294 snapManager.factory.instance",
                       "getDeviceID", "sendDetachRequest 4294967294 snapManager.detachFileProc"}));
    const std::string expected =
        fileProcRequest("snapManager.detachFileProc", "0", "-3", "\"Caf\\u00e9\"");
    const auto requests = devices.requests();
    EXPECT_EQ(requests.back().text, expected);
    EXPECT_EQ(requests.back().capacity, 1023);
    EXPECT_EQ(requests.back().timeout, 20000);
    EXPECT_TRUE(requests.back().bufferZeroed);
}

// The result is the host's boolean, whatever reply text it wrote.
TEST_F(EventSubscriptionTest, ResultIsTheHostsAnswerToTheFileProcRequest) {
    wire();
    // A reply saying "result":false still gives true, because only the delegate's own return value
    // counts. A refusal gives false.
    devices.reply("snapManager.attachFileProc", R"({"result":false})");
    EXPECT_EQ(call("SubscribeEvent", R"({"channel":1,"event":"All"})"), kTrueReply);
    devices.refuse("snapManager.attachFileProc");
    EXPECT_EQ(call("SubscribeEvent", R"({"channel":1,"event":"All"})"), kFalseReply);
    devices.refuse("snapManager.detachFileProc");
    EXPECT_EQ(call("UnSubscribeEvent", R"({"channel":1,"event":"All"})"), kFalseReply);
    // With attach and detach unbound, both methods answer false. The log keeps only the instance
    // step and the second getDeviceID, because an unbound delegate logs nothing.
    devices.slots.sendAttachRequest = {};
    devices.slots.sendDetachRequest = {};
    log.clear();
    EXPECT_EQ(call("SubscribeEvent", R"({"channel":1,"event":"All"})"), kFalseReply);
    EXPECT_EQ(call("UnSubscribeEvent", R"({"channel":1,"event":"All"})"), kFalseReply);
    const Strings instanceOnly = {"getDeviceID", "sendRequest 0 snapManager.factory.instance",
                                  "getDeviceID"};
    // Subscribe and unsubscribe each leave the same three entries, so the expected log is that
    // list twice.
    Strings twice = instanceOnly;
    twice.insert(twice.end(), instanceOnly.begin(), instanceOnly.end());
    EXPECT_EQ(log.calls(), twice);
}

TEST_F(EventSubscriptionTest, InstanceNumberFromTheReply) {
    struct Case {
        const char* reply;  // null: the instance request is refused
        Json::UInt object;
    };
    // The object is the reply's "result" when it converts to a 32-bit unsigned number: true gives
    // 1, false gives 0, 3.9 is truncated to 3, and 4294967295 is kept. Negative, too large,
    // string, array, object, missing or null results give 0, and so do non-object roots,
    // unparseable text and a refusal.
    const Case cases[] = {
        {R"({"result":7})", 7},
        {R"({"result":true})", 1},
        {R"({"result":false})", 0},
        {R"({"result":3.9})", 3},
        {R"({"result":4294967295})", 4294967295u},
        {R"({})", 0},
        {R"({"result":null})", 0},
        {"not JSON", 0},
        {nullptr, 0},
        {R"({"result":-1})", 0},
        {R"({"result":4294967296})", 0},
        {R"({"result":"7"})", 0},
        {R"({"result":[7]})", 0},
        {R"({"result":{"n":7}})", 0},
        {"[7]", 0},
        {"7", 0},
        {R"("result")", 0},
    };
    wire();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply ? c.reply : "refused");
        if (c.reply) {
            devices.reply("snapManager.factory.instance", c.reply);
        } else {
            devices.refuse("snapManager.factory.instance");
        }
        // Subscribing answers true in every case, because the attach request is still sent with
        // whatever object was derived.
        EXPECT_EQ(call("SubscribeEvent", R"({"channel":1,"event":"All"})"), kTrueReply);
        EXPECT_EQ(lastObject(devices), "   \"object\" : " + std::to_string(c.object) + ",");
    }
}

TEST_F(EventSubscriptionTest, UnboundDeviceServicesStillSendTheFileProcRequest) {
    wire();
    // With getDeviceID and sendRequest unbound, the attach goes to device 0 with object 0. It is
    // the only logged call, and the answer is still true.
    deviceManager.slots.getDeviceID = {};
    devices.slots.sendRequest = {};
    EXPECT_EQ(call("SubscribeEvent", R"({"channel":1,"event":"All"})"), kTrueReply);
    EXPECT_EQ(log.calls(), (Strings{"sendAttachRequest 0 snapManager.attachFileProc"}));
    EXPECT_EQ(devices.requests().back().text,
              fileProcRequest("snapManager.attachFileProc", "0", "1", "\"All\""));
}

// --- the configuration query -------------------------------------------------

/// The text answered by "GetDeviceConfig" in the method's reply.
std::string configAnswer(const std::string& reply) {
    // The method reply is parsed, and its "result" must be a string; that string is the
    // configuration text.
    Json::Value root;
    EXPECT_TRUE(Json::Reader().parse(reply, root, false)) << reply;
    EXPECT_TRUE(root["result"].isString()) << reply;
    return root["result"].asString();
}

using DeviceConfigTest = EventSubscriberHost;

TEST_F(DeviceConfigTest, AsksTheNamedDeviceAndAnswersTheStyledParams) {
    wire();
    // No getDeviceID is called here: the request goes straight to the deviceID from params and
    // carries only the name. The answer restyles the reply's "params" with keys sorted ("a" before
    // "b") and a number array on one line.
    devices.reply("configManager.getConfig",
                  R"({"result":true,"params":{"table":{"b":[1,2],"a":"x"}}})");
    EXPECT_EQ(configAnswer(call("GetDeviceConfig", R"({"deviceID":9,"name":"Encode"})")),
              "{\n"
              "   \"table\" : {\n"
              "      \"a\" : \"x\",\n"
              "      \"b\" : [ 1, 2 ]\n"
              "   }\n"
              "}\n");
    EXPECT_EQ(log.calls(), (Strings{"sendRequest 9 configManager.getConfig"}));
    const auto request = devices.requests().back();
    EXPECT_EQ(request.text,
              "{\n"
              "   \"method\" : \"configManager.getConfig\",\n"
              "   \"params\" : {\n"
              "      \"name\" : \"Encode\"\n"
              "   }\n"
              "}\n");
    // The configuration request gets a capacity of 10239, against 1023 for the subscription
    // requests.
    EXPECT_EQ(request.capacity, 10239);
    EXPECT_EQ(request.timeout, 20000);
    EXPECT_TRUE(request.bufferZeroed);
}

TEST_F(DeviceConfigTest, DeviceIdAndNameReachTheDeviceUnchanged) {
    wire();
    // Both ends of the unsigned range reach the device unchanged, and an empty name is still sent
    // as "".
    for (const char* id : {"0", "4294967295"}) {
        call("GetDeviceConfig", std::string(R"({"name":"","deviceID":)") + id + "}");
        EXPECT_EQ(std::to_string(devices.requests().back().deviceId), id);
        EXPECT_NE(devices.requests().back().text.find("\"name\" : \"\"\n"), std::string::npos);
    }
}

TEST_F(DeviceConfigTest, SuccessFlagFollowsJsonTruth) {
    struct Case {
        const char* result;
        bool success;
    };
    // The reply's "result" decides by JSON truth. Nonzero numbers and non-empty strings, arrays
    // and objects succeed; false, 0, 0.0, empty values and null answer the empty text.
    const Case cases[] = {
        {"true", true},  {"1", true},         {"-1", true},     {"0.5", true},   {"\"x\"", true},
        {"[0]", true},   {"{\"a\":0}", true}, {"false", false}, {"0", false},    {"0.0", false},
        {"\"\"", false}, {"[]", false},       {"{}", false},    {"null", false},
    };
    wire();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        devices.reply("configManager.getConfig",
                      std::string(R"({"params":{"n":1},"result":)") + c.result + "}");
        EXPECT_EQ(configAnswer(call("GetDeviceConfig", R"({"deviceID":1,"name":"n"})")),
                  c.success ? "{\n   \"n\" : 1\n}\n" : "");
    }
}

// A failure answers the empty text, not the text kept from an earlier success.
TEST_F(DeviceConfigTest, FailuresAnswerTheEmptyText) {
    // The 10240 'x' characters push the reply beyond the 10239-byte capacity, which counts as a
    // failure.
    const std::string tooLong = R"({"result":true,"params":")" + std::string(10240, 'x') + "\"}";
    // The failing replies are: no "result", unparseable text, an array root, bare true, a bare
    // string, the over-long reply and a refusal.
    const char* replies[] = {R"({"params":{}})", "not JSON",      "[1]",  "true",
                             R"("text")",        tooLong.c_str(), nullptr};
    wire();
    devices.reply("configManager.getConfig", R"({"result":true,"params":{"n":1}})");
    // A success first, so every empty answer after it shows that the earlier text was not kept.
    ASSERT_EQ(configAnswer(call("GetDeviceConfig", R"({"deviceID":1,"name":"n"})")),
              "{\n   \"n\" : 1\n}\n");
    for (const char* reply : replies) {
        SCOPED_TRACE(reply ? std::string(reply).substr(0, 40) : "refused");
        if (reply) {
            devices.reply("configManager.getConfig", reply);
        } else {
            devices.refuse("configManager.getConfig");
        }
        EXPECT_EQ(configAnswer(call("GetDeviceConfig", R"({"deviceID":1,"name":"n"})")), "");
    }
    // With sendRequest unbound, the method still answers, with the empty text.
    devices.slots.sendRequest = {};
    EXPECT_EQ(configAnswer(call("GetDeviceConfig", R"({"deviceID":1,"name":"n"})")), "");
}

TEST_F(DeviceConfigTest, MissingParamsAnswersNull) {
    wire();
    devices.reply("configManager.getConfig", R"({"result":true})");
    // A true result without "params" answers the styled null value, "null\n".
    EXPECT_EQ(configAnswer(call("GetDeviceConfig", R"({"deviceID":1,"name":"n"})")), "null\n");
}

// --- services that vanish after the methods were published ---------------------

// A later "ImplComLoaded" may find a service without its object; the methods
// published before stay with the host and must still answer, not crash.
TEST_F(EventSubscriptionTest, WithoutTheDeviceServiceMethodsAnswerTheirFailure) {
    wire();
    // The service now answers its look-up without an object, so the second wiring stops at the
    // first look-up. The three methods from the first wiring remain.
    framework.provideEmpty<FerrinComponentInterface::IRemoteDeviceMgrSet>();
    framework.raiseSignal("ImplComLoaded");
    EXPECT_EQ(call("SubscribeEvent", R"({"channel":1,"event":"All"})"), kFalseReply);
    EXPECT_EQ(call("UnSubscribeEvent", R"({"channel":1,"event":"All"})"), kFalseReply);
    EXPECT_EQ(configAnswer(call("GetDeviceConfig", R"({"deviceID":1,"name":"n"})")), "");
    // The exit handler from the first wiring still runs. Like the three methods, it sends nothing
    // to the devices.
    EXPECT_EQ(framework.raiseSignal("localFuncOPExitSignal"), 1);
    EXPECT_TRUE(devices.requests().empty());
}

TEST_F(EventSubscriptionTest, WithoutTheDeviceManagerRequestsGoToDeviceZero) {
    wire();
    deviceManager.deviceId = 5;
    // With no device manager object, getDeviceID is never called. Both requests go to device 0
    // even though the id is set to 5.
    framework.provideEmpty<FerrinComponentInterface::IDeviceManagerSet>();
    framework.raiseSignal("ImplComLoaded");
    log.clear();
    EXPECT_EQ(call("SubscribeEvent", R"({"channel":1,"event":"All"})"), kTrueReply);
    EXPECT_EQ(log.calls(), (Strings{"sendRequest 0 snapManager.factory.instance",
                                    "sendAttachRequest 0 snapManager.attachFileProc"}));
}

/// A device service that fills every byte of each reply buffer it is
/// handed, the byte after the capacity included, and writes no terminator:
/// the reply text, then blanks.
struct UnterminatedReplies {
    // The reply is chosen by the request text; any other request gets an empty reply.
    static std::string replyTo(const char* request) {
        const std::string text = request ? request : "";
        if (text.find("factory.instance") != std::string::npos) return R"({"result":7})";
        if (text.find("getConfig") != std::string::npos)
            return R"({"result":true,"params":{"a":1}})";
        return "";
    }
    static bool fill(char* buffer, int capacity, const char* request) {
        const std::string reply = replyTo(request);
        // Blanks are written over capacity + 1 bytes, so no zero byte follows the reply anywhere
        // the service was allowed to write.
        std::memset(buffer, ' ', static_cast<size_t>(capacity) + 1);
        std::memcpy(buffer, reply.data(), reply.size());
        return true;
    }
    static bool send(unsigned, const char* request, char* buffer, int capacity, int) {
        return fill(buffer, capacity, request);
    }
    static bool attach(unsigned, const char* request, char* buffer, int capacity,
                       const FerrinComponentInterface::DeviceEventHandler*, int) {
        // The attach text is kept so the test can see the object the module read from the
        // unterminated instance reply.
        lastAttach = request;
        return fill(buffer, capacity, request);
    }
    static inline std::string lastAttach;
};

TEST_F(EventSubscriptionTest, RepliesWithoutATerminatorAreClosedByTheModule) {
    wire();
    // All three request delegates are replaced, so every reply the module reads ends in blanks
    // with no zero byte.
    devices.slots.sendRequest = fastdelegate::MakeDelegate(&UnterminatedReplies::send);
    devices.slots.sendAttachRequest = fastdelegate::MakeDelegate(&UnterminatedReplies::attach);
    devices.slots.sendDetachRequest = fastdelegate::MakeDelegate(&UnterminatedReplies::send);
    // The instance reply is read up to the module's own terminator.
    EXPECT_EQ(call("SubscribeEvent", R"({"channel":1,"event":"All"})"), kTrueReply);
    EXPECT_EQ(call("UnSubscribeEvent", R"({"channel":1,"event":"All"})"), kTrueReply);
    EXPECT_EQ(configAnswer(call("GetDeviceConfig", R"({"deviceID":1,"name":"Encode"})")),
              "{\n   \"a\" : 1\n}\n");
    // Object 7 shows that the blanks after the instance reply did not spoil its parse.
    EXPECT_NE(UnterminatedReplies::lastAttach.find("\"object\" : 7,"), std::string::npos);
}

}  // namespace
