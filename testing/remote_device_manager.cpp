/*
 * Implements the remote device double: the constructor binds the three send slots, obtained from
 * the framework for the scope, to member functions that all funnel into answer. answer logs the
 * call with the host, records the request and looks up the script for the request's JSON method to
 * accept, refuse or write a reply. Handlers from accepted attach requests are kept, and
 * deliverEvent later calls them outside the lock. One mutex guards the scripts, the requests and
 * the handlers.
 */
#include "testing/remote_device_manager.h"

#include <algorithm>
#include <cstring>

#include <json/json.h>

namespace TestUtil {

using fastdelegate::MakeDelegate;

namespace {

/// The request's "method", or "" for a text that is no request.
std::string methodOf(const char* text) {
    Json::Value root;
    Json::Reader reader;
    // A null text, unparsable JSON and a non-object all yield "", which is also the method a
    // script for "" matches.
    if (text == nullptr || !reader.parse(text, root, false) || !root.isObject()) return "";
    const Json::Value& method = root["method"];
    return method.isString() ? method.asString() : "";
}

}  // namespace

RemoteDeviceManager::RemoteDeviceManager(SimulatedHost::HostFramework& framework,
                                         const std::string& scope)
    : slots(framework.provide<FerrinComponentInterface::IRemoteDeviceMgrSet>(scope)),
      host(framework) {
    // Each delegate is bound to this, so every slot call reaches this object.
    slots.sendRequest = MakeDelegate<&RemoteDeviceManager::sendRequest>(this);
    slots.sendAttachRequest = MakeDelegate<&RemoteDeviceManager::sendAttachRequest>(this);
    slots.sendDetachRequest = MakeDelegate<&RemoteDeviceManager::sendDetachRequest>(this);
}

void RemoteDeviceManager::reply(const std::string& method, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    // A later reply or refuse for the same method replaces the earlier script.
    scripts[method] = text;
}

void RemoteDeviceManager::refuse(const std::string& method) {
    std::lock_guard<std::mutex> lock(mutex);
    scripts[method] = std::nullopt;
}

std::vector<RemoteDeviceManager::Request> RemoteDeviceManager::requests() const {
    std::lock_guard<std::mutex> lock(mutex);
    return received;
}

int RemoteDeviceManager::deliverEvent(const char* text, const unsigned char* data, int length) {
    std::vector<FerrinComponentInterface::DeviceEventHandler> kept;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Handlers are copied under the lock and called without it, so a handler that calls back
        // into this object does not deadlock.
        kept = handlers;
    }
    for (const auto& handler : kept) handler(text, data, length);
    return static_cast<int>(kept.size());
}

int RemoteDeviceManager::handlerCount() const {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(handlers.size());
}

bool RemoteDeviceManager::answer(const char* operation, unsigned deviceId, const char* text,
                                 char* buffer, int capacity, int timeout, bool hadHandler) {
    const std::string method = methodOf(text);
    host.logCall(std::string(operation) + " " + std::to_string(deviceId) + " " + method);
    // Checks capacity + 1 bytes, the span a reply and its terminator may fill; e.g. capacity 4
    // checks buffer[0] to buffer[4]. A null buffer or negative capacity counts as not zeroed.
    const bool zeroed = buffer != nullptr && capacity >= 0 &&
                        std::all_of(buffer, buffer + capacity + 1, [](char c) { return c == 0; });
    std::lock_guard<std::mutex> lock(mutex);
    received.push_back(
        {operation, deviceId, text ? text : "", capacity, timeout, zeroed, hadHandler});
    auto script = scripts.find(method);
    // Unscripted methods are accepted and the buffer is left untouched.
    if (script == scripts.end()) return true;
    if (!script->second) return false;
    if (buffer != nullptr && capacity >= 0) {
        // The reply is cut to capacity and terminated at buffer[length]; e.g. "abcdef" with
        // capacity 4 writes "abcd" and puts '\0' at index 4.
        const size_t length = std::min(script->second->size(), static_cast<size_t>(capacity));
        std::memcpy(buffer, script->second->data(), length);
        buffer[length] = '\0';
    }
    return true;
}

bool RemoteDeviceManager::sendRequest(unsigned deviceId, const char* text, char* buffer,
                                      int capacity, int timeout) {
    return answer("sendRequest", deviceId, text, buffer, capacity, timeout, false);
}

bool RemoteDeviceManager::sendAttachRequest(
    unsigned deviceId, const char* text, char* buffer, int capacity,
    const FerrinComponentInterface::DeviceEventHandler* handler, int timeout) {
    // A pointer to an empty delegate counts as no handler.
    const bool hasHandler = handler != nullptr && !handler->empty();
    const bool accepted =
        answer("sendAttachRequest", deviceId, text, buffer, capacity, timeout, hasHandler);
    // Only accepted attach requests keep their handler; a refused one still records hadHandler but
    // adds nothing.
    if (accepted && hasHandler) {
        std::lock_guard<std::mutex> lock(mutex);
        handlers.push_back(*handler);
    }
    return accepted;
}

bool RemoteDeviceManager::sendDetachRequest(unsigned deviceId, const char* text, char* buffer,
                                            int capacity, int timeout) {
    return answer("sendDetachRequest", deviceId, text, buffer, capacity, timeout, false);
}

}  // namespace TestUtil
