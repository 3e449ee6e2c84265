// The simulated cameras answer requests as the module sends them and
// deliver events with pictures whose bytes match the checksum they carry.
#include "simulated_host/camera_devices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/json_io.h"
#include "simulated_host/picture.h"

namespace {

using SimulatedHost::CameraDevices;
using SimulatedHost::HostFramework;
using SimulatedHost::Scenario;

struct EventSink {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<std::string, std::vector<unsigned char>>> events;
    void receive(const char* text, const unsigned char* data, int length) {
        std::lock_guard<std::mutex> lock(mutex);
        events.emplace_back(text, std::vector<unsigned char>(data, data + length));
        arrived.notify_all();
    }
    bool waitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(10),
                                [&] { return events.size() >= count; });
    }
};

std::string fileProc(const char* method, int channel, const char* event) {
    Json::Value request;
    request["method"] = method;
    request["object"] = 5;
    request["params"]["filter"]["Channels"].append(channel);
    request["params"]["filter"]["Events"].append(event);
    request["params"]["proc"] = true;
    return Foundation::WriteStyledJson(request);
}

Scenario fastScenario() {
    auto parsed = Scenario::parse(R"({"cameras":[
        {"deviceId":7,"name":"Gate","channels":[3],"pictureWidth":5,"pictureHeight":3,
         "events":[{"code":"Snapshot","intervalMs":1},{"code":"CitizenPictureCompare","intervalMs":1}],
         "configs":{"Snap":{"Format":"BMP"}}}]})",
                                  nullptr);
    EXPECT_TRUE(parsed.has_value());
    return parsed.value_or(Scenario::embeddedDefault());
}

TEST(CameraDevicesTest, AnswersInstanceAndConfigRequests) {
    HostFramework host;
    CameraDevices cameras(host, fastScenario());
    char reply[1024] = {};
    ASSERT_TRUE(cameras.slots.sendRequest(
        0, R"({"method":"snapManager.factory.instance","params":0})", reply, 1023, 20000));
    Json::Value parsed;
    ASSERT_TRUE(Foundation::ParseJson(reply, parsed));
    EXPECT_GE(parsed["result"].asUInt(), 1u);

    ASSERT_TRUE(cameras.slots.sendRequest(
        7, R"({"method":"configManager.getConfig","params":{"name":"Snap"}})", reply, 1023, 20000));
    ASSERT_TRUE(Foundation::ParseJson(reply, parsed));
    EXPECT_TRUE(parsed["result"].asBool());
    EXPECT_EQ(parsed["params"]["Format"].asString(), "BMP");

    ASSERT_TRUE(cameras.slots.sendRequest(
        7, R"({"method":"configManager.getConfig","params":{"name":"None"}})", reply, 1023, 20000));
    ASSERT_TRUE(Foundation::ParseJson(reply, parsed));
    EXPECT_FALSE(parsed["result"].asBool());
    // No such device, and a reply that does not fit: refused.
    EXPECT_FALSE(cameras.slots.sendRequest(
        8, R"({"method":"configManager.getConfig","params":{"name":"Snap"}})", reply, 1023, 20000));
    EXPECT_FALSE(cameras.slots.sendRequest(
        7, R"({"method":"configManager.getConfig","params":{"name":"Snap"}})", reply, 4, 20000));
}

TEST(CameraDevicesTest, DeliversPicturesUntilDetached) {
    HostFramework host;
    CameraDevices cameras(host, fastScenario());
    EventSink sink;
    const auto handler = fastdelegate::MakeDelegate<&EventSink::receive>(&sink);
    char reply[1024] = {};
    EXPECT_FALSE(cameras.slots.sendAttachRequest(
        0, fileProc("snapManager.attachFileProc", 4, "All").c_str(), reply, 1023, &handler, 1))
        << "no camera has channel 4";
    ASSERT_TRUE(cameras.slots.sendAttachRequest(
        0, fileProc("snapManager.attachFileProc", 3, "All").c_str(), reply, 1023, &handler, 1));
    ASSERT_TRUE(sink.waitFor(4));
    ASSERT_TRUE(cameras.slots.sendDetachRequest(
        0, fileProc("snapManager.detachFileProc", -1, "All").c_str(), reply, 1023, 1));
    EXPECT_EQ(cameras.attachmentCount(), 0);

    std::lock_guard<std::mutex> lock(sink.mutex);
    const std::size_t delivered = sink.events.size();
    bool sawSnapshot = false, sawCompare = false;
    for (const auto& [text, data] : sink.events) {
        Json::Value event;
        ASSERT_TRUE(Foundation::ParseJson(text.c_str(), event));
        const Json::Value& record = event["params"]["info"]["Events"][0];
        EXPECT_EQ(record["Channel"].asInt(), 3);
        if (record["Code"] == "Snapshot") {
            sawSnapshot = true;
            EXPECT_EQ(record["Data"]["Length"].asUInt(), data.size());
            EXPECT_EQ(record["Data"]["CRC32"].asString(),
                      SimulatedHost::crc32Text(data.data(), data.size()));
            EXPECT_EQ(data[0], 'B');
        } else {
            sawCompare = true;
            ASSERT_EQ(record["Code"].asString(), "CitizenPictureCompare");
            const Json::Value& images = record["Data"]["ImageInfo"];
            ASSERT_EQ(images.size(), 2u);
            for (const Json::Value& image : images) {
                const std::size_t offset = image["Offset"].asUInt();
                const std::size_t length = image["Length"].asUInt();
                ASSERT_LE(offset + length, data.size());
                EXPECT_EQ(image["CRC32"].asString(),
                          SimulatedHost::crc32Text(data.data() + offset, length));
            }
        }
    }
    EXPECT_TRUE(sawSnapshot);
    EXPECT_TRUE(sawCompare);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sink.events.size(), delivered) << "no event after the detach";
}

TEST(CameraDevicesTest, RefusesAttachmentsBeyondTheLimitOfAChannel) {
    HostFramework host;
    CameraDevices cameras(host, fastScenario());
    EventSink sink;
    const auto handler = fastdelegate::MakeDelegate<&EventSink::receive>(&sink);
    char reply[1024] = {};
    const std::string attach = fileProc("snapManager.attachFileProc", 3, "Snapshot");
    for (int i = 0; i < CameraDevices::kMaxAttachmentsPerChannel; ++i) {
        EXPECT_TRUE(cameras.slots.sendAttachRequest(0, attach.c_str(), reply, 1023, &handler, 1));
    }
    EXPECT_FALSE(cameras.slots.sendAttachRequest(0, attach.c_str(), reply, 1023, &handler, 1));
    cameras.detachAll();
}

TEST(ScenarioTest, RefusesWhatIsNoScenario) {
    for (const char* text :
         {"[]", "{", R"({"nodeCount":"4"})", R"({"cameras":{}})",
          R"({"cameras":[{"deviceId":0,"channels":[0]}]})",
          R"({"cameras":[{"deviceId":1,"channels":[]}]})",
          R"({"cameras":[{"deviceId":1,"channels":[0]},{"deviceId":2,"channels":[0]}]})",
          R"({"cameras":[{"deviceId":1,"channels":[0],"pictureWidth":100000}]})"}) {
        std::string error;
        EXPECT_FALSE(Scenario::parse(text, &error).has_value()) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    const auto kept = Scenario::parse(R"({"customerName":"Other"})", nullptr);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->customerName, "Other");
    EXPECT_EQ(kept->cameras.size(), 2u) << "the default cameras stay";
}

TEST(PictureTest, MakesABmpOfTheGivenSizeAndAStandardChecksum) {
    const auto picture = SimulatedHost::makeBmpPicture(3, 2, 1, 0);
    ASSERT_EQ(picture.size(), 54u + 2 * 12);  // rows padded to four bytes
    EXPECT_EQ(picture[0], 'B');
    EXPECT_EQ(picture[2], picture.size());
    const unsigned char text[] = "123456789";
    EXPECT_EQ(SimulatedHost::crc32Text(text, 9), "cbf43926");
}

}  // namespace
