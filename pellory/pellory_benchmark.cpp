// Events with 1 MiB pictures, forwarded by the module and sent by the
// service to one local web-socket client, beside a bare Beast server that
// sends the very same frames to the same client. Prints messages per second
// and MB/s of both and their ratio. Run by hand: build/bin/pellory_benchmark
// [events] (default 200).
#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "pellory/client_session.h"
#include "pellory/web_socket_service.h"
#include "simulated_host/host.h"
#include "simulated_host/library.h"
#include "simulated_host/picture.h"
#include "testing/remote_device_manager.h"

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using Tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

/// One web-socket client that reads and counts every frame.
class CountingClient {
public:
    // Connects and handshakes synchronously before the reader starts. read_message_max(0) lifts
    // Beast's size limit on incoming messages, so 1 MiB pictures are accepted.
    explicit CountingClient(int port) {
        Tcp::resolver resolver(io);
        net::connect(socket.next_layer(), resolver.resolve("127.0.0.1", std::to_string(port)));
        socket.read_message_max(0);
        socket.handshake("127.0.0.1:" + std::to_string(port), "/ws");
        reader = std::thread([this] { readAll(); });
    }
    // Shutting the socket down makes the blocked read in readAll fail, so it returns and the join
    // can finish.
    ~CountingClient() {
        beast::error_code ignored;
        socket.next_layer().shutdown(Tcp::socket::shutdown_both, ignored);
        if (reader.joinable()) reader.join();
    }
    // Atomic because the reader thread writes these while the measuring thread polls them.
    std::atomic<long> frames{0};
    std::atomic<long long> bytes{0};

private:
    // Counts whole messages, not frames on the wire. Consuming the buffer after each one makes the
    // next size() that message's payload alone. Any read error, including the shutdown in the
    // destructor, ends the loop.
    void readAll() {
        beast::flat_buffer buffer;
        beast::error_code error;
        for (;;) {
            socket.read(buffer, error);
            if (error) return;
            bytes += static_cast<long long>(buffer.size());
            ++frames;
            buffer.consume(buffer.size());
        }
    }
    net::io_context io;
    websocket::stream<Tcp::socket> socket{io};
    std::thread reader;
};

// Waiting leaves the processor to the threads being measured.
void waitALittle() { std::this_thread::sleep_for(std::chrono::microseconds(100)); }

// Only the bridge run fills forwardingSeconds. It is part of seconds, not added to it.
struct Result {
    double seconds;
    long frames;
    long long bytes;
    double forwardingSeconds = 0;  // of it, in the module's event handler
};

// MB means 1e6 bytes. For example, 400 messages of 1.4e6 bytes in 2 s print 200 messages/s and
// 280.0 MB/s.
void print(const char* name, const Result& r) {
    std::printf("%-28s %8ld messages %9.1f MB  %9.0f messages/s %8.1f MB/s\n", name, r.frames,
                r.bytes / 1e6, r.frames / r.seconds, r.bytes / 1e6 / r.seconds);
}

/// The bridge: the module forwards each event, the service sends it.
Result runBridge(int events, std::vector<std::string>* captured) {
    // Exits the whole program when the module cannot be loaded, since no bridge run is possible
    // without it.
    SimulatedHost::Host simulated(SimulatedHost::LoadedModule::besideProgram("Tamsel"));
    SimulatedHost::HostFramework& host = simulated.framework;
    const SimulatedHost::LoadedModule& module = simulated.module;
    TestUtil::RemoteDeviceManager devices(host);
    if (!module.ready()) {
        std::fprintf(stderr, "Tamsel not found beside the benchmark\n");
        std::exit(1);
    }
    // Load objects, raise the loaded signal, then subscribe to all events on channel 0, so that
    // every delivered event reaches the module's handler.
    module.LoadImplObjects(&host.context, nullptr);
    host.raiseSignal("ImplComLoaded");
    host.callMethod("SubscribeEvent", 1, R"({"params":{"channel":0,"event":"All"}})", nullptr);

    auto service =
        Pellory::WebSocketService::listen("127.0.0.1", 0 + 23880, Pellory::HttpPolicy(23880, ""));
    if (!service) {
        std::fprintf(stderr, "port 23880 is taken\n");
        std::exit(1);
    }
    Pellory::WebSocketService::Handlers handlers;
    // The counting client sends nothing, so these handlers only need to exist.
    handlers.onFrame = [](Pellory::PendingCall, std::string) {};
    handlers.health = [] { return std::string(); };
    service->run(handlers);
    Pellory::WebSocketService* running = service.get();
    bool capture = true;
    // Every text the host hands to its clients is broadcast to the web sockets. During the first
    // event it is also captured, so the bare run can replay exactly those frames.
    host.clientSink = [&](const char* text, SimulatedHost::ClientId) {
        if (capture) captured->emplace_back(text);
        running->broadcast(std::make_shared<const std::string>(text));
    };

    // The loop below waits until the service has listed the client. Otherwise the first broadcasts
    // would reach no one and the frame count would never be met.
    CountingClient client(23880);
    while (running->clientCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // resize makes the picture exactly 1 MiB, padding the encoded bitmap with 0x5a bytes.
    const std::vector<unsigned char> picture = [] {
        std::vector<unsigned char> made = SimulatedHost::encodeBmp(SimulatedHost::Image(592, 590));
        made.resize(1024 * 1024, 0x5a);
        return made;
    }();
    const std::string text = R"({"params":{"info":{"Events":[{"Code":"Snapshot","Index":1}]}}})";
    const auto start = Clock::now();
    Clock::duration forwarding{};
    long perEvent = 0;
    // Only deliverEvent is timed as forwarding. The waits for the client are part of seconds
    // alone.
    for (int i = 0; i < events; ++i) {
        const auto before = Clock::now();
        devices.deliverEvent(text.c_str(), picture.data(), static_cast<int>(picture.size()));
        forwarding += Clock::now() - before;
        // perEvent is the number of messages one event produced. It scales both the flow control
        // and the final wait; for example, at i = 20 with perEvent = 2, the client must have read
        // 10 frames.
        if (i == 0) {
            capture = false;
            perEvent = static_cast<long>(captured->size());
        }
        // Flow control: at most 16 events (22 MB) ahead of the client, well
        // below the limit at which a client is closed for falling behind.
        while (client.frames < (i - 15) * perEvent) waitALittle();
    }
    while (client.frames < events * perEvent) waitALittle();
    // Spans from the first delivery until the client has counted every frame.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Result result{seconds, client.frames.load(), client.bytes.load(),
                  std::chrono::duration<double>(forwarding).count()};
    // Stopping happens before return, while the client still exists; its destructor runs
    // afterwards.
    service->stop();
    return result;
}

/// The bare send: a Beast server writing the same frames, one after the other.
Result runBare(int events, const std::vector<std::string>& frames) {
    // A synchronous server on its own thread and port 23881, so it cannot clash with the bridge's
    // port.
    net::io_context io;
    Tcp::acceptor acceptor(io, Tcp::endpoint(net::ip::make_address("127.0.0.1"), 23881));
    // Keeps the server thread, and with it the connection, alive until the client has counted
    // everything.
    std::atomic<bool> done{false};
    std::thread server([&] {
        Tcp::socket socket(io);
        acceptor.accept(socket);
        websocket::stream<Tcp::socket> ws(std::move(socket));
        // With auto-fragment off, each message goes out as one frame, and text(true) sends them as
        // text, like the bridge's frames.
        ws.auto_fragment(false);
        ws.accept();
        ws.text(true);
        for (int i = 0; i < events; ++i) {
            for (const std::string& frame : frames) ws.write(net::buffer(frame));
        }
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    CountingClient client(23881);
    const auto start = Clock::now();
    // The same count the bridge's client had to reach: every captured message, once per event.
    const long total = events * static_cast<long>(frames.size());
    while (client.frames < total) waitALittle();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Releases the server's wait loop so the join can return.
    done = true;
    server.join();
    return {seconds, client.frames.load(), client.bytes.load()};
}

}  // namespace

int main(int argc, char** argv) {
    // A given count below 10, or one that is not a number (atoi gives 0), becomes 10.
    const int events = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    std::vector<std::string> frames;
    // The bridge must run first: it fills frames, which the bare run replays.
    const Result bridge = runBridge(events, &frames);
    const Result bare = runBare(events, frames);
    std::printf("%d events of 1 MiB pictures, %zu messages each, one client on loopback\n", events,
                frames.size());
    print("bridge (module + service)", bridge);
    print("bare Beast send", bare);
    std::printf("of the bridge's %.2f s, %.2f s in the module's event handler (Base64, JSON)\n",
                bridge.seconds, bridge.forwardingSeconds);
    // Above 1 means the bridge took longer than the bare send of the same frames.
    std::printf("bridge time / bare time: %.2f\n", bridge.seconds / bare.seconds);
    return 0;
}
