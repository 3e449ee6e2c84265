// The device's replies to the instance, attach, detach and configuration
// requests: cut, unterminated, over-long or refused, as a host fills the
// module's reply buffers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_host.h"

namespace {

/// What the device answers to one request.
struct Reply {
    bool accepted = true;
    int ending = 0;  // 0: terminated, 1: no terminator, 2: fills the whole buffer
    std::string text;
};

Reply replies[4];  // instance, attach, detach, configuration

Reply& replyFor(const char* request) {
    const std::string text = request ? request : "";
    if (text.find("factory.instance") != std::string::npos) return replies[0];
    if (text.find("attachFileProc") != std::string::npos) return replies[1];
    if (text.find("detachFileProc") != std::string::npos) return replies[2];
    return replies[3];
}

/// Writes the reply into the buffer the module handed over: at most
/// `capacity` bytes, or one more when the reply overruns by its terminator.
bool fill(const char* request, char* buffer, int capacity) {
    const Reply& reply = replyFor(request);
    if (!reply.accepted) return false;
    if (buffer == nullptr || capacity < 0) return true;
    const size_t room = static_cast<size_t>(capacity);
    const size_t length = std::min(reply.text.size(), room);
    std::memcpy(buffer, reply.text.data(), length);
    if (reply.ending == 0) {
        buffer[length] = '\0';
    } else if (reply.ending == 2) {
        std::memset(buffer + length, 'x', room + 1 - length);
    }
    return true;
}

bool send(unsigned, const char* request, char* buffer, int capacity, int) {
    return fill(request, buffer, capacity);
}

bool attach(unsigned, const char* request, char* buffer, int capacity,
            const FerrinComponentInterface::DeviceEventHandler*, int) {
    return fill(request, buffer, capacity);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Four replies (instance, attach, detach, configuration), each cut off
    // by a line "--": a first byte whose bits 0-1 give the ending and bit 2
    // a refusal, then the reply text.
    const std::string whole(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    for (Reply& reply : replies) {
        const size_t end = std::min(whole.find("\n--\n", at), whole.size());
        const std::string segment = at < end ? whole.substr(at, end - at) : std::string();
        const unsigned flags = segment.empty() ? 0 : static_cast<unsigned char>(segment[0]);
        reply.ending = static_cast<int>(flags & 3) % 3;
        reply.accepted = (flags & 4) == 0;
        reply.text = segment.empty() ? std::string() : segment.substr(1);
        at = std::min(end + 4, whole.size());
    }
    FuzzHost::Host fixture;
    fixture.devices.slots.sendRequest = fastdelegate::MakeDelegate(&send);
    fixture.devices.slots.sendAttachRequest = fastdelegate::MakeDelegate(&attach);
    fixture.devices.slots.sendDetachRequest = fastdelegate::MakeDelegate(&send);
    fixture.load();
    fixture.call("SubscribeEvent", R"({"channel":1,"event":"All"})");
    fixture.call("UnSubscribeEvent", R"({"channel":-1,"event":"All"})");
    fixture.call("GetDeviceConfig", R"({"deviceID":3,"name":"Encode"})");
    fixture.framework.raiseSignal("localFuncOPExitSignal");
    return 0;
}
