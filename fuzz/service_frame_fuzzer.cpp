// A client's frame as the service handles it: read strictly, routed to a
// host method or a method object of the module, answered on the main
// thread, with the module loaded in the simulated host and its default
// cameras. Every frame must get exactly one answer, and the attachments a
// client made end when it leaves.
//
// Input: the frame's text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pellory/bridge.h"
#include "pellory/main_thread.h"
#include "pellory/pending_call.h"
#include "simulated_host/library.h"

namespace {

/// Stands in for a web-socket client: keeps what it is sent.
class Client : public Pellory::CallOrigin {
public:
    explicit Client(Pellory::ClientId id) : id(id) {}
    Pellory::ClientId clientId() const override { return id; }
    bool connected() override { return true; }
    void send(std::string message) override {
        std::lock_guard<std::mutex> lock(mutex);
        answers.push_back(std::move(message));
    }
    void callStarted() override {}
    void callEnded() override {}
    std::vector<std::string> received() {
        std::lock_guard<std::mutex> lock(mutex);
        return answers;
    }

private:
    const Pellory::ClientId id;
    std::mutex mutex;
    std::vector<std::string> answers;
};

/// One service for every input: loading the module takes far longer than a frame.
struct Service {
    Pellory::MainThread mainThread;
    Pellory::Bridge bridge{mainThread, SimulatedHost::Scenario::embeddedDefault(),
                           SimulatedHost::programFolder()};
    Pellory::ClientId lastId = 0;

    /// Returns once everything posted to the main thread so far has run.
    void drain() {
        std::promise<void> done;
        mainThread.post([&done] { done.set_value(); });
        done.get_future().wait();
    }
};

Service& service() {
    static Service* made = new Service;  // left to the system at exit
    return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Service& running = service();
    if (!running.bridge.moduleLoaded()) std::abort();
    auto client = std::make_shared<Client>(++running.lastId);
    running.bridge.handleFrame(Pellory::PendingCall(client),
                               std::string(reinterpret_cast<const char*>(data), size));
    running.drain();
    // The reply, then at most the messages the call caused (which go to
    // every client, this one included, only through a service: none here).
    if (client->received().size() != 1) std::abort();
    running.bridge.clientGone(client->clientId());
    running.drain();
    if (running.bridge.health().find("\"attachments\":0") == std::string::npos) std::abort();
    return 0;
}
