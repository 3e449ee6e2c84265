#include "simulated_host/camera_devices.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "foundation/json_io.h"
#include "simulated_host/picture.h"

namespace SimulatedHost {

using fastdelegate::MakeDelegate;

struct CameraDevices::Attachment {
    ClientId owner = 0;
    unsigned addressed = 0;  // the device id of the attach request
    const Camera* camera = nullptr;
    int channel = 0;
    std::string eventFilter;  // an event code, or "All"
    unsigned instance = 0;
    FerrinComponentInterface::DeviceEventHandler handler;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;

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
    const Json::Value& params = Foundation::MemberOf(request, "params");
    const Json::Value& inner = Foundation::MemberOf(params, "filter");
    const Json::Value& channel = Foundation::ElementOf(Foundation::MemberOf(inner, "Channels"), 0);
    const Json::Value& event = Foundation::ElementOf(Foundation::MemberOf(inner, "Events"), 0);
    if (!channel.isInt() || !event.isString()) return false;
    filter.channel = channel.asInt();
    filter.event = event.asString();
    return true;
}

std::string methodOf(const Json::Value& request) {
    const Json::Value& method = Foundation::MemberOf(request, "method");
    return method.isString() ? method.asString() : "";
}

std::string timeText(unsigned sequence) {
    // A plausible, steadily rising time of day; the cameras keep no clock.
    const unsigned seconds = sequence % 86400;
    char text[32];
    std::snprintf(text, sizeof text, "2026-01-01 %02u:%02u:%02u", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

}  // namespace

CameraDevices::CameraDevices(HostFramework& framework, Scenario scenario)
    : slots(framework.provide<FerrinComponentInterface::IRemoteDeviceMgrSet>()), host(framework),
      setup(std::move(scenario)) {
    slots.sendRequest = MakeDelegate<&CameraDevices::sendRequest>(this);
    slots.sendAttachRequest = MakeDelegate<&CameraDevices::sendAttachRequest>(this);
    slots.sendDetachRequest = MakeDelegate<&CameraDevices::sendDetachRequest>(this);
}

CameraDevices::~CameraDevices() {
    detachAll();
    slots = FerrinComponentInterface::IRemoteDeviceMgrSet();
}

void CameraDevices::detachAll() {
    std::vector<std::unique_ptr<Attachment>> ended;
    {
        std::lock_guard<std::mutex> lock(mutex);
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
    host.logCall("sendRequest " + std::to_string(deviceId));
    Json::Value request;
    if (!Foundation::ParseJson(text, request) || !request.isObject()) return false;
    const std::string method = methodOf(request);
    Json::Value reply(Json::objectValue);
    if (method == "snapManager.factory.instance") {
        std::lock_guard<std::mutex> lock(mutex);
        reply["result"] = nextInstance++;
        return writeReply(Foundation::WriteCompactJson(reply), buffer, capacity);
    }
    if (method == "configManager.getConfig") {
        const Camera* camera = nullptr;
        for (const Camera& candidate : setup.cameras) {
            if (candidate.deviceId == deviceId) camera = &candidate;
        }
        if (!camera) return false;  // no such device: the request goes nowhere
        const Json::Value& name =
            Foundation::MemberOf(Foundation::MemberOf(request, "params"), "name");
        const Json::Value& config = name.isString()
                                        ? Foundation::MemberOf(camera->configs, name.asCString())
                                        : Json::Value::nullSingleton();
        reply["result"] = !config.isNull();
        reply["params"] = config;
        return writeReply(Foundation::WriteCompactJson(reply), buffer, capacity);
    }
    return false;
}

bool CameraDevices::sendAttachRequest(unsigned deviceId, const char* text, char* buffer,
                                      int capacity,
                                      const FerrinComponentInterface::DeviceEventHandler* handler,
                                      int) {
    host.logCall("sendAttachRequest " + std::to_string(deviceId));
    Json::Value request;
    Filter filter;
    if (!handler || handler->empty() || !Foundation::ParseJson(text, request) ||
        methodOf(request) != "snapManager.attachFileProc" || !readFilter(request, filter)) {
        return false;
    }
    const Json::Value& object = Foundation::MemberOf(request, "object");
    std::unique_lock<std::mutex> lock(mutex);
    const Camera* camera = nullptr;
    for (const Camera& candidate : setup.cameras) {
        const bool addressed = deviceId == 0 || candidate.deviceId == deviceId;
        if (addressed &&
            std::count(candidate.channels.begin(), candidate.channels.end(), filter.channel)) {
            camera = &candidate;
        }
    }
    if (!camera) return false;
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
    attachment->instance = object.isUInt() ? object.asUInt() : 0;
    attachment->handler = *handler;  // the host keeps its own copy
    Attachment& started = *attachment;
    attachment->thread = std::thread([this, &started] { deliverEvents(started); });
    attachments.push_back(std::move(attachment));
    lock.unlock();
    Json::Value reply(Json::objectValue);
    reply["result"] = true;
    writeReply(Foundation::WriteCompactJson(reply), buffer, capacity);
    return true;
}

bool CameraDevices::sendDetachRequest(unsigned deviceId, const char* text, char* buffer,
                                      int capacity, int) {
    host.logCall("sendDetachRequest " + std::to_string(deviceId));
    Json::Value request;
    Filter filter;
    if (!Foundation::ParseJson(text, request) ||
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
            if (requester != 0 && a.owner != requester) {
                ++it;
                continue;
            }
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
    reply["result"] = !ended.empty();
    writeReply(Foundation::WriteCompactJson(reply), buffer, capacity);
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
        for (Schedule& s : schedules) {
            if (!next || s.due < next->due) next = &s;
        }
        {
            std::unique_lock<std::mutex> lock(attachment.mutex);
            if (next) {
                attachment.wake.wait_until(lock, next->due, [&] { return attachment.stopping; });
            } else {
                attachment.wake.wait(lock, [&] { return attachment.stopping; });
            }
            if (attachment.stopping) return;
        }
        ++sequence;
        const unsigned seed = camera.deviceId * 31u + static_cast<unsigned>(attachment.channel);
        Json::Value record;
        record["Code"] = next->event->code;
        record["Action"] = "Pulse";
        record["Index"] = sequence;
        record["Channel"] = attachment.channel;
        record["Time"] = timeText(sequence);
        std::vector<unsigned char> data;
        if (next->event->code == "CitizenPictureCompare") {
            const auto first =
                makeBmpPicture(camera.pictureWidth, camera.pictureHeight, seed, sequence);
            const auto second = makeBmpPicture(
                camera.pictureWidth / 2 + 1, camera.pictureHeight / 2 + 1, seed + 7, sequence * 3);
            data = first;
            data.insert(data.end(), second.begin(), second.end());
            Json::Value images(Json::arrayValue);
            for (const auto* picture : {&first, &second}) {
                Json::Value info;
                info["Offset"] = picture == &first ? 0 : static_cast<int>(first.size());
                info["Length"] = static_cast<int>(picture->size());
                info["CRC32"] = crc32Text(picture->data(), picture->size());
                images.append(info);
            }
            record["Data"]["ImageInfo"] = images;
            record["Data"]["Similarity"] = static_cast<int>(60 + sequence * 7 % 40);
        } else {
            data = makeBmpPicture(camera.pictureWidth, camera.pictureHeight, seed, sequence);
            record["Data"]["Length"] = static_cast<int>(data.size());
            record["Data"]["CRC32"] = crc32Text(data.data(), data.size());
            record["Data"]["Format"] = "BMP";
        }
        Json::Value event;
        event["method"] = "client.notifyFileProc";
        event["params"]["info"]["DeviceID"] = camera.deviceId;
        event["params"]["info"]["DeviceName"] = camera.name;
        event["params"]["info"]["Instance"] = attachment.instance;
        event["params"]["info"]["Events"].append(record);
        const std::string text = Foundation::WriteCompactJson(event);
        {
            std::unique_lock<std::timed_mutex> lock(deliveryMutex, std::defer_lock);
            while (!lock.try_lock_for(std::chrono::milliseconds(10))) {
                std::lock_guard<std::mutex> state(attachment.mutex);
                if (attachment.stopping) return;
            }
            const HostFramework::Recipient recipient(attachment.owner);
            attachment.handler(text.c_str(), data.data(), static_cast<int>(data.size()));
        }
        next->due += std::chrono::milliseconds(next->event->intervalMs);
        // A delivery that fell behind does not try to catch up in a burst.
        if (next->due < Clock::now()) next->due = Clock::now();
    }
}

}  // namespace SimulatedHost
