// Subscription control: every subscribe and unsubscribe asks the device for a
// fresh snap-manager instance, then sends an attach or detach request naming
// it with a fixed filter around the channel and the event. Nothing is kept.
#include <json/json.h>

#include "event_subscriber/event_subscrible.h"
#include "foundation/fast_delegate.h"
#include "module/json_text.h"

namespace Tamsel {

using FerrinComponentInterface::DeviceEventHandler;
using FerrinComponentInterface::IDeviceManagerSet;

namespace {

/// Reply buffers of the event requests; the host is told one byte less, so
/// the reply stays zero-terminated.
constexpr int kReplyBufferSize = 1024;

Json::Value oneItem(const Json::Value& item) {
    Json::Value array(Json::arrayValue);
    array.append(item);
    return array;
}

/// The filter an attach request and its matching detach request share.
Json::Value subscriptionFilter(int channel, const char* event) {
    Json::Value filter(Json::objectValue);
    filter["Channels"] = oneItem(channel);
    filter["Events"] = oneItem(event);
    Json::Value flags(Json::arrayValue);
    flags.append("Event");
    flags.append("Manual");
    filter["Flags"] = flags;
    filter["Internal"] = 1;
    filter["NeedData"] = false;
    filter["Paths"] = oneItem("LocalPath");
    filter["Support"] = oneItem("Ack");
    filter["Transfer"] = oneItem("Realtime");
    return filter;
}

/// The instance number in a reply: "result" by JsonCpp's unsigned conversion
/// (a non-negative integer, true as 1, a real from 0 to 4294967295
/// truncated); 0 where there is none or the conversion refuses it.
unsigned instanceOf(const char* reply) {
    Json::Value root;
    if (!parseJson(reply, root) || !root.isObject()) return 0;
    const Json::Value* result = root.find("result", "result" + 6);
    if (result == nullptr || result->isNull()) return 0;
    try {
        return result->asUInt();
    } catch (...) {
        return 0;  // negative, beyond 32 bits, text, array or object
    }
}

/// The device of the event requests; 0 when the host cannot say.
unsigned deviceIdOf(const Foundation::CSharedPtr<IDeviceManagerSet>& deviceManager) {
    return deviceManager
               ? static_cast<unsigned>(fastdelegate::guardedCall(deviceManager->getDeviceID))
               : 0;
}

}  // namespace

unsigned CEventSubscrible::GetSnapManagerInstance() {
    if (!remoteDeviceMgr) return 0;
    Json::Value request(Json::objectValue);
    request["method"] = "snapManager.factory.instance";
    request["params"] = 0;
    const std::string text = writeStyledJson(request);
    char reply[kReplyBufferSize] = {};
    const unsigned deviceId = deviceIdOf(deviceManager);
    if (!fastdelegate::guardedCall(remoteDeviceMgr->sendRequest, deviceId, text.c_str(), reply,
                                   kReplyBufferSize - 1, kRequestTimeoutMs)) {
        return 0;
    }
    reply[kReplyBufferSize - 1] = '\0';  // whatever the host wrote
    return instanceOf(reply);
}

bool CEventSubscrible::SubscribeEvent(int channel, const char* event) {
    if (channel < 0 || event == nullptr) return false;
    const std::string text = fileProcRequest("snapManager.attachFileProc", channel, event);
    char reply[kReplyBufferSize] = {};
    const unsigned deviceId = deviceIdOf(deviceManager);
    if (!remoteDeviceMgr) return false;
    // The host copies the handler; this one lives only for the call.
    const DeviceEventHandler handler =
        fastdelegate::MakeDelegate<&CEventSubscrible::OnDeviceEvent>(this);
    return fastdelegate::guardedCall(remoteDeviceMgr->sendAttachRequest, deviceId, text.c_str(),
                                     reply, kReplyBufferSize - 1, &handler, kRequestTimeoutMs);
}

bool CEventSubscrible::UnSubscribeEvent(int channel, const char* event) {
    if (event == nullptr) return false;
    const std::string text = fileProcRequest("snapManager.detachFileProc", channel, event);
    char reply[kReplyBufferSize] = {};
    const unsigned deviceId = deviceIdOf(deviceManager);
    if (!remoteDeviceMgr) return false;
    return fastdelegate::guardedCall(remoteDeviceMgr->sendDetachRequest, deviceId, text.c_str(),
                                     reply, kReplyBufferSize - 1, kRequestTimeoutMs);
}

std::string CEventSubscrible::fileProcRequest(const char* method, int channel, const char* event) {
    Json::Value params(Json::objectValue);
    params["filter"] = subscriptionFilter(channel, event);
    params["proc"] = true;
    Json::Value request(Json::objectValue);
    request["method"] = method;
    request["object"] = Json::Value(GetSnapManagerInstance());
    request["params"] = params;
    return writeStyledJson(request);
}

}  // namespace Tamsel
