// The simulated cameras answer requests as the module sends them and
// deliver events with pictures whose bytes match the checksum they carry.
#include "simulated_host/camera_devices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/json_io.h"
#include "simulated_host/camera_clock.h"
#include "simulated_host/camera_scene.h"
#include "simulated_host/decoded_picture_test.h"
#include "simulated_host/picture.h"

namespace {

using SimulatedHost::CameraDevices;
using SimulatedHost::HostFramework;
using SimulatedHost::Scenario;

// Collects what an attachment's handler delivers on the attachment's own thread. Tests wait on it
// for a count of events and then read the events under its mutex.
struct EventSink {
    struct Event {
        std::string text;
        std::vector<unsigned char> data;
        std::chrono::system_clock::time_point received;
        // Takes the first entry of params.info.Events, where Code, Channel, UTC, Time, Index and
        // Data sit. A text that does not parse fails the test and yields a null record.
        Json::Value record() const {
            Json::Value event;
            EXPECT_TRUE(Foundation::parseJson(text.c_str(), event));
            return event["params"]["info"]["Events"][0];
        }
    };
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Event> events;
    void receive(const char* text, const unsigned char* data, int length) {
        std::lock_guard<std::mutex> lock(mutex);
        // Copies the text and `length` bytes together with the arrival time, which the UTC and
        // Time checks compare against; notify_all wakes any waitFor.
        events.push_back({text, std::vector<unsigned char>(data, data + length),
                          std::chrono::system_clock::now()});
        arrived.notify_all();
    }
    // Parses each stored text again and counts the records whose Code equals `code`.
    std::size_t count(const std::string& code) {
        std::lock_guard<std::mutex> lock(mutex);
        return std::count_if(events.begin(), events.end(),
                             [&](const Event& e) { return e.record()["Code"] == code; });
    }
    // True once at least `count` events are in; false after 10 s without them. The tests assert
    // the result, so a silent camera fails the test instead of hanging it.
    bool waitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(10),
                                [&] { return events.size() >= count; });
    }
};

// Builds an attach or detach request text: object 5, a filter of one channel and one event, and
// proc true.
std::string fileProc(const char* method, int channel, const char* event) {
    Json::Value request;
    request["method"] = method;
    request["object"] = 5;
    request["params"]["filter"]["Channels"].append(channel);
    request["params"]["filter"]["Events"].append(event);
    request["params"]["proc"] = true;
    return Foundation::writeStyledJson(request);
}

// One camera: device 7, "Gate", channel 3, 64x48 pictures, both event kinds every 50 ms, and one
// config named "Snap". A failed parse fails the test and falls back to the embedded default so the
// test can still finish.
Scenario fastScenario() {
    auto parsed = Scenario::parse(R"({"cameras":[
        {"deviceId":7,"name":"Gate","channels":[3],"pictureWidth":64,"pictureHeight":48,
         "events":[{"code":"Snapshot","intervalMs":50},{"code":"CitizenPictureCompare","intervalMs":50}],
         "configs":{"Snap":{"Format":"BMP"}}}]})",
                                  nullptr);
    EXPECT_TRUE(parsed.has_value());
    return parsed.value_or(Scenario::embeddedDefault());
}

TEST(CameraDevicesTest, AnswersInstanceAndConfigRequests) {
    HostFramework host;
    CameraDevices cameras(host, fastScenario());
    char reply[1024] = {};
    // Device 0 stands for the host itself; the answer's result is the new instance number, which
    // starts at 1.
    ASSERT_TRUE(cameras.slots.sendRequest(
        0, R"({"method":"snapManager.factory.instance","params":0})", reply, 1023, 20000));
    Json::Value parsed;
    ASSERT_TRUE(Foundation::parseJson(reply, parsed));
    EXPECT_GE(parsed["result"].asUInt(), 1u);

    ASSERT_TRUE(cameras.slots.sendRequest(
        7, R"({"method":"configManager.getConfig","params":{"name":"Snap"}})", reply, 1023, 20000));
    ASSERT_TRUE(Foundation::parseJson(reply, parsed));
    EXPECT_TRUE(parsed["result"].asBool());
    EXPECT_EQ(parsed["params"]["Format"].asString(), "BMP");

    // An unknown config name still gets an answer, with result false.
    ASSERT_TRUE(cameras.slots.sendRequest(
        7, R"({"method":"configManager.getConfig","params":{"name":"None"}})", reply, 1023, 20000));
    ASSERT_TRUE(Foundation::parseJson(reply, parsed));
    EXPECT_FALSE(parsed["result"].asBool());
    // No such device, and a reply that does not fit: refused.
    EXPECT_FALSE(cameras.slots.sendRequest(
        8, R"({"method":"configManager.getConfig","params":{"name":"Snap"}})", reply, 1023, 20000));
    // A capacity of 4 cannot hold the reply, so the request itself is refused.
    EXPECT_FALSE(cameras.slots.sendRequest(
        7, R"({"method":"configManager.getConfig","params":{"name":"Snap"}})", reply, 4, 20000));
}

TEST(CameraDevicesTest, DeliversPicturesUntilDetached) {
    HostFramework host;
    CameraDevices cameras(host, fastScenario());
    EventSink sink;
    const auto handler = fastdelegate::MakeDelegate<&EventSink::receive>(&sink);
    char reply[1024] = {};
    // Device 0 reaches cameras by channel; no camera has channel 4, so nothing is attached. The
    // last argument is the timeout.
    EXPECT_FALSE(cameras.slots.sendAttachRequest(
        0, fileProc("snapManager.attachFileProc", 4, "All").c_str(), reply, 1023, &handler, 1))
        << "no camera has channel 4";
    ASSERT_TRUE(cameras.slots.sendAttachRequest(
        0, fileProc("snapManager.attachFileProc", 3, "All").c_str(), reply, 1023, &handler, 1));
    // Four events at one each per 50 ms per kind; the checks below then need at least one of each
    // kind and two snapshots.
    ASSERT_TRUE(sink.waitFor(4));
    // A detach from the host (no caller) reaches every attachment; a count of 0 right after shows
    // the detach waited for the thread.
    ASSERT_TRUE(cameras.slots.sendDetachRequest(
        0, fileProc("snapManager.detachFileProc", -1, "All").c_str(), reply, 1023, 1));
    EXPECT_EQ(cameras.attachmentCount(), 0);

    std::lock_guard<std::mutex> lock(sink.mutex);
    const std::size_t delivered = sink.events.size();
    bool sawSnapshot = false, sawCompare = false;
    std::vector<SimulatedHost::DecodedPicture> snapshots;
    for (const auto& event : sink.events) {
        const Json::Value record = event.record();
        EXPECT_EQ(record["Channel"].asInt(), 3);
        // The camera's clock when it took the picture: within a second of ours.
        const auto utc = std::chrono::system_clock::time_point(
            std::chrono::milliseconds(record["UTC"].asInt64()));
        EXPECT_LE(utc, event.received);
        EXPECT_GT(utc, event.received - std::chrono::seconds(1));
        // Time is the local time to the second, so it is either the second of arrival or the one
        // before.
        const std::string time = record["Time"].asString();
        EXPECT_TRUE(time == SimulatedHost::cameraTimeAt(event.received).local ||
                    time ==
                        SimulatedHost::cameraTimeAt(event.received - std::chrono::seconds(1)).local)
            << time;
        // A snapshot describes its single picture in Data itself, so Data is appended to the list
        // with offset 0. A compare lists two pictures in ImageInfo, each with its offset into the
        // delivered bytes.
        Json::Value images = record["Data"]["ImageInfo"];
        if (record["Code"] == "Snapshot") {
            sawSnapshot = true;
            images.append(record["Data"]);
            images[0]["Offset"] = 0;
        } else {
            sawCompare = true;
            ASSERT_EQ(record["Code"].asString(), "CitizenPictureCompare");
            ASSERT_EQ(images.size(), 2u);
            // The first picture of a comparison is twice as wide as the second.
            EXPECT_EQ(images[1]["Width"].asInt() * 2, images[0]["Width"].asInt());
        }
        // Each picture must lie within the delivered bytes, match the CRC32 text it carries,
        // decode as JPEG, and have the size its record states.
        for (const Json::Value& image : images) {
            const std::size_t offset = image["Offset"].asUInt();
            const std::size_t length = image["Length"].asUInt();
            ASSERT_LE(offset + length, event.data.size());
            EXPECT_EQ(image["CRC32"].asString(),
                      SimulatedHost::crc32Text(event.data.data() + offset, length));
            EXPECT_EQ(image["Format"].asString(), "JPEG");
            const auto picture = SimulatedHost::decodePicture(event.data.data() + offset, length);
            ASSERT_TRUE(picture && picture->isJpeg);
            EXPECT_EQ(picture->width, image["Width"].asInt());
            EXPECT_EQ(picture->height, image["Height"].asInt());
            if (record["Code"] == "Snapshot") snapshots.push_back(*picture);
        }
    }
    EXPECT_TRUE(sawSnapshot);
    EXPECT_TRUE(sawCompare);
    // The stamp with the time differs from one picture to the next.
    ASSERT_GE(snapshots.size(), 2u);
    // Two snapshots taken at different times differ in the top band, where the stamp's time is:
    // full width 64, band height for 48.
    EXPECT_TRUE(SimulatedHost::differIn(snapshots[0], snapshots[1], 0, 0, 64,
                                        SimulatedHost::stampBandHeight(48)));
    // 100 ms is two event periods; an attachment still running would have delivered by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sink.events.size(), delivered) << "no event after the detach";
}

TEST(CameraDevicesTest, KeepsTheFormatTheScenarioAsksFor) {
    auto scenario = Scenario::parse(R"({"cameras":[{"deviceId":7,"channels":[3],
        "pictureWidth":30,"pictureHeight":20,"pictureFormat":"BMP",
        "events":[{"code":"Snapshot","intervalMs":50}]}]})",
                                    nullptr);
    ASSERT_TRUE(scenario);
    HostFramework host;
    CameraDevices cameras(host, *scenario);
    EventSink sink;
    const auto handler = fastdelegate::MakeDelegate<&EventSink::receive>(&sink);
    char reply[1024] = {};
    ASSERT_TRUE(cameras.slots.sendAttachRequest(
        0, fileProc("snapManager.attachFileProc", 3, "All").c_str(), reply, 1023, &handler, 1));
    ASSERT_TRUE(sink.waitFor(1));
    cameras.detachAll();
    std::lock_guard<std::mutex> lock(sink.mutex);
    const Json::Value data = sink.events[0].record()["Data"];
    EXPECT_EQ(data["Format"].asString(), "BMP");
    // A 54-byte header plus 20 rows of 30 * 3 = 90 bytes, each padded to 92.
    EXPECT_EQ(sink.events[0].data.size(), 54u + 20 * 92);
    EXPECT_EQ(sink.events[0].data[0], 'B');
}

TEST(CameraDevicesTest, TriggerDeliversOneEventToEachAttachmentThatWantsIt) {
    // Events every hour: after the first of each kind, only triggered ones.
    auto scenario = Scenario::parse(R"({"cameras":[{"deviceId":7,"channels":[3,4],
        "pictureWidth":16,"pictureHeight":16,
        "events":[{"code":"Snapshot","intervalMs":3600000},
                  {"code":"CitizenPictureCompare","intervalMs":3600000}]}]})",
                                    nullptr);
    ASSERT_TRUE(scenario);
    HostFramework host;
    CameraDevices cameras(host, *scenario);
    EventSink all, snapshots, compares, otherChannel;
    const auto attach = [&](EventSink& sink, int channel, const char* event) {
        const auto handler = fastdelegate::MakeDelegate<&EventSink::receive>(&sink);
        char reply[1024] = {};
        EXPECT_TRUE(cameras.slots.sendAttachRequest(
            0, fileProc("snapManager.attachFileProc", channel, event).c_str(), reply, 1023,
            &handler, 1));
    };
    // Three attachments on channel 3 (all events, only Snapshot, only CitizenPictureCompare) and
    // one on channel 4. The first wait shows each got the first event of each kind it asked for.
    attach(all, 3, "All");
    attach(snapshots, 3, "Snapshot");
    attach(compares, 3, "CitizenPictureCompare");
    attach(otherChannel, 4, "All");
    ASSERT_TRUE(all.waitFor(2) && snapshots.waitFor(1) && compares.waitFor(1) &&
                otherChannel.waitFor(2));

    // Channel 3's Snapshot reaches the "All" and "Snapshot" attachments but neither the
    // compare-only one nor channel 4's: 2.
    EXPECT_EQ(cameras.trigger(7, 3, "Snapshot", nullptr), 2);
    ASSERT_TRUE(all.waitFor(3) && snapshots.waitFor(2));
    // Gives time for a wrong delivery to the other two sinks to show up in the counts below.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(all.count("Snapshot"), 2u);
    EXPECT_EQ(snapshots.count("Snapshot"), 2u);
    EXPECT_EQ(compares.events.size(), 1u);
    EXPECT_EQ(otherChannel.events.size(), 2u);
    {
        std::lock_guard<std::mutex> lock(all.mutex);
        // The triggered event takes the attachment's next Index: 3, after two scheduled events.
        EXPECT_EQ(all.events.back().record()["Index"].asUInt(), 3u) << "the sequence goes on";
    }

    std::string error;
    EXPECT_FALSE(cameras.trigger(8, 3, "Snapshot", &error));
    EXPECT_EQ(error, "no device 8");
    EXPECT_FALSE(cameras.trigger(7, 5, "Snapshot", &error));
    EXPECT_EQ(error, "device 7 has no channel 5");
    EXPECT_FALSE(cameras.trigger(7, 3, "Motion", &error));
    EXPECT_EQ(error, "device 7 delivers no event \"Motion\"");
    cameras.detachAll();
    // With no attachments, a valid trigger answers 0 rather than no value.
    EXPECT_EQ(cameras.trigger(7, 3, "Snapshot", nullptr), 0) << "nobody is attached";
}

TEST(CameraDevicesTest, LivePictureIsRenewedAFewTimesASecond) {
    HostFramework host;
    CameraDevices cameras(host, fastScenario());
    // A channel the camera lacks and an unknown device both give null.
    EXPECT_FALSE(cameras.livePicture(7, 4));
    EXPECT_FALSE(cameras.livePicture(8, 3));
    const auto first = cameras.livePicture(7, 3);
    ASSERT_TRUE(first);
    const auto picture = SimulatedHost::decodePicture(first->data(), first->size());
    ASSERT_TRUE(picture && picture->isJpeg);
    EXPECT_EQ(picture->width, 64);
    EXPECT_EQ(picture->height, 48);
    // Waiting past kLivePeriod makes the next call take a new picture, whose stamped time differs.
    std::this_thread::sleep_for(CameraDevices::kLivePeriod + std::chrono::milliseconds(20));
    const auto second = cameras.livePicture(7, 3);
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);
    // Two calls within the period share the same picture object.
    EXPECT_EQ(cameras.livePicture(7, 3), cameras.livePicture(7, 3)) << "kept for a while";
}

TEST(CameraDevicesTest, RefusesAttachmentsBeyondTheLimitOfAChannel) {
    HostFramework host;
    CameraDevices cameras(host, fastScenario());
    EventSink sink;
    const auto handler = fastdelegate::MakeDelegate<&EventSink::receive>(&sink);
    char reply[1024] = {};
    const std::string attach = fileProc("snapManager.attachFileProc", 3, "Snapshot");
    // The host (no caller) is one client, so all eight attachments count against channel 3's limit
    // and the ninth is refused.
    for (int i = 0; i < CameraDevices::kMaxAttachmentsPerChannel; ++i) {
        EXPECT_TRUE(cameras.slots.sendAttachRequest(0, attach.c_str(), reply, 1023, &handler, 1));
    }
    EXPECT_FALSE(cameras.slots.sendAttachRequest(0, attach.c_str(), reply, 1023, &handler, 1));
    // `sink` is destroyed before `cameras`, so the threads are stopped here while it can still
    // receive.
    cameras.detachAll();
}

}  // namespace
