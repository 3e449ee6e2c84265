// A client request through checkParameters and invoke of every published
// method, as the host serves it: the request text is untrusted.
//
// Input: one byte choosing the method (in order of publication), one byte
// for the count handed to checkParameters (its low two bits), then the
// request text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_host.h"

namespace {
struct Sink {
    std::string text;
    void receive(const char* answer) { text = answer ? answer : ""; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    FuzzHost::Host fixture;
    fixture.devices.reply("snapManager.factory.instance", R"({"result":7})");
    fixture.devices.reply("configManager.getConfig", R"({"result":true,"params":{"a":1}})");
    fixture.load();
    fixture.createDisplay(4);
    auto& methods = fixture.framework.methods;
    if (methods.empty()) return 0;
    Foundation::IComInterface* method = methods[data[0] % methods.size()].second.get();
    const int count = data[1] & 3;
    const std::string request(reinterpret_cast<const char*>(data + 2), size - 2);
    method->checkParameters(count, request.c_str());
    if (method->checkParameters(method->parameterCount(), request.c_str())) {
        Sink sink;
        Foundation::ReplyDelegate reply = fastdelegate::MakeDelegate<&Sink::receive>(&sink);
        method->invoke(1, request.c_str(), reply);
    }
    // Unchecked requests are invoked too: a missing argument reads as 0 or "".
    Sink sink;
    Foundation::ReplyDelegate reply = fastdelegate::MakeDelegate<&Sink::receive>(&sink);
    method->invoke(2, request.c_str(), reply);
    fixture.framework.runTasks();
    return 0;
}
