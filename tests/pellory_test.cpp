// The service stand-in, loaded as the launcher loads it.
#include <gtest/gtest.h>

#include "simulated_host/library.h"
#include "testing/loopback_socket.h"

namespace {

using TestUtil::canConnect;

// Each test loads the library afresh and looks up both exports. A fatal assertion in SetUp stops
// the test before its body runs.
class PelloryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is the program folder, then "/Pellory", then the platform's library suffix.
        library = SimulatedHost::loadLibrary(SimulatedHost::programFolder() + "/Pellory" +
                                             SimulatedHost::librarySuffix());
        ASSERT_NE(library, nullptr);
        start = reinterpret_cast<int (*)(const char*, int, void*)>(
            SimulatedHost::findFunction(library, "StartBrantel"));
        stop = reinterpret_cast<void (*)(int)>(SimulatedHost::findFunction(library, "StopBrantel"));
        ASSERT_TRUE(start && stop);
    }
    // TearDown runs even when an assertion in SetUp failed, so library may still be null here.
    void TearDown() override { SimulatedHost::freeLibrary(library); }

    void* library = nullptr;
    int (*start)(const char*, int, void*) = nullptr;
    void (*stop)(int) = nullptr;
};

// start answers 1 on success and 0 otherwise. A second start on a running port answers 0, and
// after stop the port refuses connections.
TEST_F(PelloryTest, ListensUntilStopped) {
    const int port = TestUtil::freePort();
    ASSERT_EQ(start("127.0.0.1", port, nullptr), 1);
    EXPECT_TRUE(canConnect(port));
    EXPECT_EQ(start("127.0.0.1", port, nullptr), 0) << "a port runs once";
    stop(port);
    EXPECT_FALSE(canConnect(port));
    stop(port);  // a second stop is ignored
}

TEST_F(PelloryTest, RefusesWhatItCannotListenOn) {
    TestUtil::HeldPort taken;
    EXPECT_EQ(start("127.0.0.1", taken.port, nullptr), 0);
    // Port 0 would let the system choose, and -1, 65536 and 70000 lie outside the TCP range. All
    // of them answer 0, as do unparsable, empty, IPv6 and null addresses.
    for (int port : {0, -1, 65536, 70000}) EXPECT_EQ(start("127.0.0.1", port, nullptr), 0) << port;
    const int port = TestUtil::freePort();
    for (const char* address : {"not an address", "", "::1"}) {
        EXPECT_EQ(start(address, port, nullptr), 0) << address;
    }
    EXPECT_EQ(start(nullptr, port, nullptr), 0);
}

TEST_F(PelloryTest, RunsSeveralPortsAndClosesConnectionsOnStop) {
    const int first = TestUtil::freePort();
    int second = TestUtil::freePort();
    while (second == first) second = TestUtil::freePort();
    ASSERT_EQ(start("127.0.0.1", first, nullptr), 1);
    ASSERT_EQ(start("127.0.0.1", second, nullptr), 1);
    const TestUtil::Socket client = TestUtil::connectTo(first);
    ASSERT_NE(client, TestUtil::kNoSocket);
    stop(first);
    EXPECT_TRUE(canConnect(second)) << "the other port keeps running";
    // The held connection is closed: the client reads end of stream.
    ASSERT_TRUE(TestUtil::waitReadable(client, 5000));
    char byte;
    // recv answers 0 at end of stream and a negative value on error. Either shows that stop closed
    // the held connection.
    EXPECT_LE(recv(client, &byte, 1, 0), 0);
    TestUtil::closeSocket(client);
    stop(second);
}

/// Sends a GET for `path` and answers the whole response.
std::string httpGet(int port, const std::string& path) {
    // Answers an empty string if it cannot connect. Otherwise it answers everything read until the
    // peer closes, recv fails, or waitReadable with 5000 finds nothing to read.
    const TestUtil::Socket client = TestUtil::connectTo(port);
    if (client == TestUtil::kNoSocket) return std::string();
    // "Connection: close" asks the server to close after one response, which is what ends the read
    // loop.
    const std::string request = "GET " + path +
                                " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nConnection: close\r\n\r\n";
    send(client, request.data(), static_cast<int>(request.size()), 0);
    std::string response;
    char buffer[4096];
    while (TestUtil::waitReadable(client, 5000)) {
        const auto got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        response.append(buffer, static_cast<std::size_t>(got));
    }
    TestUtil::closeSocket(client);
    return response;
}

// A program without the launcher's thread messages still gets the host,
// with the module loaded from the library's own folder.
TEST_F(PelloryTest, ServesItsPagesWithTheModuleLoaded) {
    const int port = TestUtil::freePort();
    ASSERT_EQ(start("127.0.0.1", port, nullptr), 1);
    const std::string health = httpGet(port, "/health");
    // rfind from position 0 can only match at the start, so this checks that the response begins
    // with that status line.
    EXPECT_EQ(health.rfind("HTTP/1.1 200", 0), 0u) << health;
    EXPECT_NE(health.find("\"module\":true"), std::string::npos) << health;
    const std::string page = httpGet(port, "/");
    EXPECT_EQ(page.rfind("HTTP/1.1 200", 0), 0u) << page;
    EXPECT_NE(page.find("src=\"/console.js\""), std::string::npos) << page;  // the console
    EXPECT_EQ(httpGet(port, "/console.js").rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(httpGet(port, "/elsewhere").rfind("HTTP/1.1 404", 0), 0u);
    stop(port);
}

}  // namespace
