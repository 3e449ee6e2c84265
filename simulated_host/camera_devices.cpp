/*
 * Simulates the host's remote camera devices: the constructor binds the framework's request,
 * attach and detach slots to this object, and each accepted attach starts an Attachment with its
 * own thread. That thread, in deliverEvents, waits for its filter's next scheduled event or one
 * queued by trigger; deliverEvent then draws and encodes the pictures, builds a
 * client.notifyFileProc message and calls the attach's handler. The object mutex guards the
 * attachment list and nextInstance, each Attachment's mutex its stopping flag and queue,
 * deliveryMutex the delivery turn, and liveMutex the live pictures. Ending attachments takes them
 * off the list under the lock, then stops and joins their threads after it.
 */
#include "simulated_host/camera_devices.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>

#include "foundation/json_io.h"
#include "simulated_host/camera_scene.h"
#include "simulated_host/picture.h"

namespace SimulatedHost {

using fastdelegate::MakeDelegate;

// One accepted attach: who asked, the device id it named, the camera and channel it resolved to,
// and the handler its thread calls. It lives in a unique_ptr in attachments, so its address stays
// fixed while its thread holds a reference.
struct CameraDevices::Attachment {
    ClientId owner = 0;
    unsigned addressed = 0;  // the device id of the attach request
    const Camera* camera = nullptr;
    int channel = 0;
    std::string eventFilter;  // an event code, or "All"
    unsigned instance = 0;
    FerrinComponentInterface::DeviceEventHandler handler;
    // Guards stopping and triggered, and pairs with wake for the delivery thread's waits.
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::deque<const CameraEvent*> triggered;  // events asked for now, in order
    std::thread thread;

    // Setting the flag under the lock keeps the thread's wait predicate from missing it; the join
    // then waits out any delivery in progress, so the Attachment may be destroyed afterwards.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }
};

namespace {

/// Writes `text` into the reply buffer when it fits the capacity.
bool writeReply(const std::string& text, char* buffer, int capacity) {
    // A null buffer, a negative capacity or text longer than capacity bytes is refused without
    // writing.
    if (!buffer || capacity < 0) return false;
    if (text.size() > static_cast<std::size_t>(capacity)) return false;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

struct Filter {
    int channel = 0;
    std::string event;
};

/// The channel and event of an attach or detach request's filter.
bool readFilter(const Json::Value& request, Filter& filter) {
    const Json::Value& params = Foundation::memberOf(request, "params");
    const Json::Value& inner = Foundation::memberOf(params, "filter");
    const Json::Value& channel = Foundation::elementOf(Foundation::memberOf(inner, "Channels"), 0);
    const Json::Value& event = Foundation::elementOf(Foundation::memberOf(inner, "Events"), 0);
    // Only the first channel and first event count; a channel that is no integer or an event that
    // is no text refuses the request.
    if (!channel.isInt() || !event.isString()) return false;
    filter.channel = channel.asInt();
    filter.event = event.asString();
    return true;
}

std::string methodOf(const Json::Value& request) {
    const Json::Value& method = Foundation::memberOf(request, "method");
    // Empty for a request without a text method, which matches none of the methods checked for.
    return method.isString() ? method.asString() : "";
}

/// What a camera's channel shows: its look depends on the device and the
/// channel, so that every channel's pictures differ.
unsigned lookOf(const Camera& camera, int channel) {
    // For device 2, channel 3: 2 * 31 + 3 = 65.
    return camera.deviceId * 31u + static_cast<unsigned>(channel);
}

}  // namespace

CameraDevices::CameraDevices(HostFramework& framework, Scenario scenario)
    : slots(framework.provide<FerrinComponentInterface::IRemoteDeviceMgrSet>()), host(framework),
      setup(std::move(scenario)) {
    // The framework calls these slots with this object as target; the destructor clears them.
    slots.sendRequest = MakeDelegate<&CameraDevices::sendRequest>(this);
    slots.sendAttachRequest = MakeDelegate<&CameraDevices::sendAttachRequest>(this);
    slots.sendDetachRequest = MakeDelegate<&CameraDevices::sendDetachRequest>(this);
}

CameraDevices::~CameraDevices() {
    // Every attachment thread is joined before the slots are cleared, so no thread still uses
    // setup or a handler as destruction continues.
    detachAll();
    slots = FerrinComponentInterface::IRemoteDeviceMgrSet();
}

void CameraDevices::detachAll() {
    std::vector<std::unique_ptr<Attachment>> ended;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The swap empties the list under the lock; the joins come after it is released, so calls
        // that take the mutex are not held up while a thread finishes a delivery.
        ended.swap(attachments);
    }
    for (auto& attachment : ended) attachment->stop();
}

void CameraDevices::detachClient(ClientId client) {
    std::vector<std::unique_ptr<Attachment>> ended;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = attachments.begin(); it != attachments.end();) {
            if ((*it)->owner == client) {
                ended.push_back(std::move(*it));
                it = attachments.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& attachment : ended) attachment->stop();
}

std::vector<CameraDevices::AttachmentInfo> CameraDevices::attachmentsOf(ClientId client) const {
    std::vector<AttachmentInfo> found;
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& a : attachments) {
        // addressed is the device id as the attach request gave it, 0 included, not the camera it
        // resolved to.
        if (a->owner == client) found.push_back({a->addressed, a->channel, a->eventFilter});
    }
    return found;
}

int CameraDevices::attachmentCount() const {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(attachments.size());
}

bool CameraDevices::sendRequest(unsigned deviceId, const char* text, char* buffer, int capacity,
                                int) {
    // The trailing int argument is not used.
    host.logCall("sendRequest " + std::to_string(deviceId));
    Json::Value request;
    if (!Foundation::parseJson(text, request) || !request.isObject()) return false;
    const std::string method = methodOf(request);
    Json::Value reply(Json::objectValue);
    if (method == "snapManager.factory.instance") {
        // Each call takes the next instance number under the lock, so concurrent calls get
        // different numbers.
        std::lock_guard<std::mutex> lock(mutex);
        reply["result"] = nextInstance++;
        return writeReply(Foundation::writeCompactJson(reply), buffer, capacity);
    }
    if (method == "configManager.getConfig") {
        const Camera* camera = nullptr;
        // The last camera with this device id wins; an unknown device returns false without a
        // reply.
        for (const Camera& candidate : setup.cameras) {
            if (candidate.deviceId == deviceId) camera = &candidate;
        }
        if (!camera) return false;  // no such device: the request goes nowhere
        const Json::Value& name =
            Foundation::memberOf(Foundation::memberOf(request, "params"), "name");
        const Json::Value& config = name.isString()
                                        ? Foundation::memberOf(camera->configs, name.asCString())
                                        : Json::Value::nullSingleton();
        // result is false and params null when the name is no text or the camera has no config by
        // that name; the call still succeeds if the reply fits.
        reply["result"] = !config.isNull();
        reply["params"] = config;
        return writeReply(Foundation::writeCompactJson(reply), buffer, capacity);
    }
    // Any other method is refused without a reply.
    return false;
}

bool CameraDevices::sendAttachRequest(unsigned deviceId, const char* text, char* buffer,
                                      int capacity,
                                      const FerrinComponentInterface::DeviceEventHandler* handler,
                                      int) {
    host.logCall("sendAttachRequest " + std::to_string(deviceId));
    Json::Value request;
    Filter filter;
    if (!handler || handler->empty() || !Foundation::parseJson(text, request) ||
        methodOf(request) != "snapManager.attachFileProc" || !readFilter(request, filter)) {
        return false;
    }
    const Json::Value& object = Foundation::memberOf(request, "object");
    std::unique_lock<std::mutex> lock(mutex);
    const Camera* camera = nullptr;
    for (const Camera& candidate : setup.cameras) {
        // Device id 0 addresses any camera; among the addressed cameras listing the channel, the
        // last in setup wins.
        const bool addressed = deviceId == 0 || candidate.deviceId == deviceId;
        if (addressed &&
            std::count(candidate.channels.begin(), candidate.channels.end(), filter.channel)) {
            camera = &candidate;
        }
    }
    if (!camera) return false;
    // The owner is the framework's current caller; the limits count this owner's attachments on
    // the same camera and channel, and all attachments of every owner.
    const ClientId owner = host.caller;
    const auto onChannel = std::count_if(attachments.begin(), attachments.end(), [&](auto& a) {
        return a->owner == owner && a->camera == camera && a->channel == filter.channel;
    });
    if (onChannel >= kMaxAttachmentsPerChannel ||
        attachments.size() >= static_cast<std::size_t>(kMaxAttachments)) {
        return false;
    }

    auto attachment = std::make_unique<Attachment>();
    attachment->owner = owner;
    attachment->addressed = deviceId;
    attachment->camera = camera;
    attachment->channel = filter.channel;
    attachment->eventFilter = filter.event;
    // An object that is not an unsigned number becomes instance 0; it is echoed as Instance in
    // every notification.
    attachment->instance = object.isUInt() ? object.asUInt() : 0;
    attachment->handler = *handler;  // the host keeps its own copy
    Attachment& started = *attachment;
    // The lambda holds a reference to the object, not the unique_ptr, so moving the pointer into
    // the list does not disturb it; deliverEvents itself never takes the list mutex held here.
    attachment->thread = std::thread([this, &started] { deliverEvents(started); });
    attachments.push_back(std::move(attachment));
    lock.unlock();
    Json::Value reply(Json::objectValue);
    reply["result"] = true;
    // The attach stands and true is returned even when the reply does not fit the buffer.
    writeReply(Foundation::writeCompactJson(reply), buffer, capacity);
    return true;
}

bool CameraDevices::sendDetachRequest(unsigned deviceId, const char* text, char* buffer,
                                      int capacity, int) {
    host.logCall("sendDetachRequest " + std::to_string(deviceId));
    Json::Value request;
    Filter filter;
    if (!Foundation::parseJson(text, request) ||
        methodOf(request) != "snapManager.detachFileProc" || !readFilter(request, filter)) {
        return false;
    }
    // Channel -1 names every channel and "All" every event, as the host's
    // exit request does. A client's request ends its own attachments only.
    const ClientId requester = host.caller;
    std::vector<std::unique_ptr<Attachment>> ended;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = attachments.begin(); it != attachments.end();) {
            Attachment& a = **it;
            // A requester of 0 passes this test for every attachment, so it can end any client's;
            // any other requester skips attachments it does not own.
            if (requester != 0 && a.owner != requester) {
                ++it;
                continue;
            }
            // Matching uses the camera the attach resolved to: an attach sent to device 0 that
            // reached camera 5 ends on a detach for device 5 or 0.
            const bool addressed = deviceId == 0 || a.camera->deviceId == deviceId;
            const bool channel = filter.channel == -1 || a.channel == filter.channel;
            const bool event = filter.event == "All" || a.eventFilter == filter.event;
            if (addressed && channel && event) {
                ended.push_back(std::move(*it));
                it = attachments.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& attachment : ended) attachment->stop();
    Json::Value reply(Json::objectValue);
    // result is true only when at least one attachment ended; an unmatched detach still returns
    // true.
    reply["result"] = !ended.empty();
    writeReply(Foundation::writeCompactJson(reply), buffer, capacity);
    return true;
}

void CameraDevices::deliverEvents(Attachment& attachment) {
    using Clock = std::chrono::steady_clock;
    const Camera& camera = *attachment.camera;
    struct Schedule {
        const CameraEvent* event;
        Clock::time_point due;
    };
    std::vector<Schedule> schedules;
    const Clock::time_point start = Clock::now();
    // Only events the filter selects get a schedule; with none, the thread waits without a
    // deadline and delivers only triggered events. An interval of 2000 ms is first due at 500 ms,
    // one of 200 ms at 200 ms.
    for (const CameraEvent& event : camera.events) {
        if (attachment.eventFilter == "All" || attachment.eventFilter == event.code) {
            // The first of each kind comes soon after the attach.
            schedules.push_back(
                {&event, start + std::chrono::milliseconds(std::min(event.intervalMs, 500))});
        }
    }
    unsigned sequence = 0;
    for (;;) {
        Schedule* next = nullptr;
        // The schedule due soonest; a tie goes to the earlier event in camera.events.
        for (Schedule& s : schedules) {
            if (!next || s.due < next->due) next = &s;
        }
        const CameraEvent* asked = nullptr;
        {
            std::unique_lock<std::mutex> lock(attachment.mutex);
            const auto woken = [&] { return attachment.stopping || !attachment.triggered.empty(); };
            if (next) {
                // Wakes at the due time, on stop, or when trigger queues an event. Without a
                // schedule the wait ends only through stop or a queued event, so next is
                // dereferenced only when set.
                attachment.wake.wait_until(lock, next->due, woken);
            } else {
                attachment.wake.wait(lock, woken);
            }
            // Stop wins over queued events, so a stopping attachment delivers nothing more.
            if (attachment.stopping) return;
            if (!attachment.triggered.empty()) {
                asked = attachment.triggered.front();
                attachment.triggered.pop_front();
            }
        }
        // Every delivery, scheduled or triggered, takes the next sequence number, starting at 1.
        deliverEvent(attachment, asked ? *asked : *next->event, ++sequence);
        // A triggered event leaves the schedule's due time as it was.
        if (asked) continue;
        // Example: interval 1000 ms, due at 500 ms, delivery ended at 3800 ms. The new due time
        // 1500 ms is past, so it becomes 3800 ms: one event follows rather than three back to back
        // for 1500, 2500 and 3500.
        next->due += std::chrono::milliseconds(next->event->intervalMs);
        // A delivery that fell behind does not try to catch up in a burst.
        if (next->due < Clock::now()) next->due = Clock::now();
    }
}

void CameraDevices::deliverEvent(Attachment& attachment, const CameraEvent& event,
                                 unsigned sequence) {
    const Camera& camera = *attachment.camera;
    SceneStamp stamp;
    stamp.cameraName = camera.name;
    stamp.channel = attachment.channel;
    stamp.time = cameraNow();
    stamp.sequence = sequence;
    const unsigned look = lookOf(camera, attachment.channel);

    Json::Value record;
    record["Code"] = event.code;
    record["Action"] = "Pulse";
    record["Index"] = sequence;
    record["Channel"] = attachment.channel;
    record["Time"] = stamp.time.local;
    record["UTC"] = static_cast<Json::Int64>(stamp.time.utcMs);
    std::vector<unsigned char> data;
    const auto describe = [&](Json::Value& info, const std::vector<unsigned char>& picture, int w,
                              int h) {
        info["Format"] = formatName(camera.pictureFormat);
        info["Length"] = static_cast<int>(picture.size());
        info["Width"] = w;
        info["Height"] = h;
        info["CRC32"] = crc32Text(picture.data(), picture.size());
    };
    const int width = camera.pictureWidth, height = camera.pictureHeight;
    // The two pictures share one buffer: the full-size scene at offset 0, then a half-size scene
    // with another look, each described in ImageInfo by offset, length and CRC.
    if (event.code == "CitizenPictureCompare") {
        // The scene as taken, and a smaller picture to compare it with.
        const int smallWidth = std::max(1, width / 2), smallHeight = std::max(1, height / 2);
        const auto first = encodePicture(drawCameraScene(width, height, look, stamp),
                                         camera.pictureFormat, camera.pictureQuality);
        const auto second = encodePicture(drawCameraScene(smallWidth, smallHeight, look + 7, stamp),
                                          camera.pictureFormat, camera.pictureQuality);
        data = first;
        data.insert(data.end(), second.begin(), second.end());
        Json::Value images(Json::arrayValue);
        Json::Value info;
        info["Offset"] = 0;
        describe(info, first, width, height);
        images.append(info);
        // info is reused: the second describe overwrites every member the first set, and Offset is
        // the byte length of the first picture.
        info["Offset"] = static_cast<int>(first.size());
        describe(info, second, smallWidth, smallHeight);
        images.append(info);
        record["Data"]["ImageInfo"] = images;
        // Multiplication and modulo bind before the addition, so the value runs from 60 to 99:
        // sequence 3 gives 60 + 21 = 81, sequence 6 gives 60 + 2 = 62.
        record["Data"]["Similarity"] = static_cast<int>(60 + sequence * 7 % 40);
    } else {
        data = encodePicture(drawCameraScene(width, height, look, stamp), camera.pictureFormat,
                             camera.pictureQuality);
        describe(record["Data"], data, width, height);
    }
    Json::Value message;
    message["method"] = "client.notifyFileProc";
    message["params"]["info"]["DeviceID"] = camera.deviceId;
    message["params"]["info"]["DeviceName"] = camera.name;
    message["params"]["info"]["Instance"] = attachment.instance;
    message["params"]["info"]["Events"].append(record);
    const std::string text = Foundation::writeCompactJson(message);
    {
        // One delivery runs at a time across all attachments. A waiter polls every 10 ms, since
        // stop() notifies wake and not deliveryDone; this is where a stopping attachment gives up
        // before calling its handler. deliveryMutex is taken before the attachment's mutex, and no
        // code here takes them the other way round.
        std::unique_lock<std::mutex> turn(deliveryMutex);
        while (delivering) {
            deliveryDone.wait_for(turn, std::chrono::milliseconds(10));
            std::lock_guard<std::mutex> state(attachment.mutex);
            if (attachment.stopping) return;
        }
        delivering = true;
    }
    // Clears the turn and wakes one waiter whenever the function leaves, including by an exception
    // from the handler.
    struct TurnEnd {
        CameraDevices& devices;
        ~TurnEnd() {
            {
                std::lock_guard<std::mutex> turn(devices.deliveryMutex);
                devices.delivering = false;
            }
            devices.deliveryDone.notify_one();
        }
    } turnEnd{*this};
    const HostFramework::Recipient recipient(attachment.owner);
    // The handler gets the JSON text and the picture bytes with their length, both alive until it
    // returns.
    attachment.handler(text.c_str(), data.data(), static_cast<int>(data.size()));
}

// The device, channel and event are checked first; nullopt, with the reason in error, means one
// does not exist. Each attachment on that camera and channel whose filter is All or this code gets
// the event queued and its thread woken; the result counts them, 0 when none is attached.
std::optional<int> CameraDevices::trigger(unsigned deviceId, int channel, const std::string& code,
                                          std::string* error) {
    const auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        return std::nullopt;
    };
    const Camera* camera = nullptr;
    for (const Camera& candidate : setup.cameras) {
        if (candidate.deviceId == deviceId) camera = &candidate;
    }
    if (!camera) return fail("no device " + std::to_string(deviceId));
    if (!camera->hasChannel(channel)) {
        return fail("device " + std::to_string(deviceId) + " has no channel " +
                    std::to_string(channel));
    }
    const CameraEvent* event = camera->event(code);
    if (!event) {
        return fail("device " + std::to_string(deviceId) + " delivers no event \"" + code + "\"");
    }
    int reached = 0;
    // The list mutex is taken before each attachment's mutex.
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& attachment : attachments) {
        if (attachment->camera != camera || attachment->channel != channel ||
            (attachment->eventFilter != "All" && attachment->eventFilter != code)) {
            continue;
        }
        {
            std::lock_guard<std::mutex> wakeLock(attachment->mutex);
            attachment->triggered.push_back(event);
        }
        attachment->wake.notify_all();
        ++reached;
    }
    return reached;
}

std::shared_ptr<const std::vector<unsigned char>> CameraDevices::livePicture(unsigned deviceId,
                                                                             int channel) {
    // The map is touched only after the camera check, so only channels that exist get an entry.
    const Camera* camera = setup.camera(deviceId, channel);
    if (!camera) return nullptr;
    std::lock_guard<std::mutex> lock(liveMutex);
    LivePicture& picture = live[{deviceId, channel}];
    const auto now = std::chrono::steady_clock::now();
    // A picture is redrawn when missing or at least kLivePeriod old; callers in between share one
    // buffer, and a caller's shared_ptr keeps an older picture alive after it is replaced.
    if (!picture.jpeg || now - picture.taken >= kLivePeriod) {
        SceneStamp stamp;
        stamp.cameraName = camera->name;
        stamp.channel = channel;
        stamp.time = cameraNow();
        // sequence counts redraws of this channel's live picture, apart from the event sequence.
        stamp.sequence = ++picture.sequence;
        // The live picture is always JPEG, whatever the camera's pictureFormat.
        picture.jpeg = std::make_shared<const std::vector<unsigned char>>(
            encodeJpeg(drawCameraScene(camera->pictureWidth, camera->pictureHeight,
                                       lookOf(*camera, channel), stamp),
                       camera->pictureQuality));
        picture.taken = now;
    }
    return picture.jpeg;
}

}  // namespace SimulatedHost
