// The real launcher as a process, with the service stand-in beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "testing/child_process.h"
#include "testing/loopback_socket.h"

namespace {

// The port is polled every 10 ms, up to 500 times, which is about 5 seconds in all.
bool connectsWithin5s(int port) {
    for (int i = 0; i < 500; ++i) {
        if (TestUtil::canConnect(port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(HarbexProcessTest, TakesTheNextFreePortAndStopsWhenAskedToEnd) {
    // A held port whose next port is free, so that P + 1 is the first free one.
    std::unique_ptr<TestUtil::HeldPort> heldPort;
    // Up to 20 held ports are tried to find one whose next port has no listener and can be
    // listened on. A candidate that does not fit is released at the end of its iteration.
    for (int attempt = 0; attempt < 20 && !heldPort; ++attempt) {
        auto candidate = std::make_unique<TestUtil::HeldPort>();
        if (candidate->port < 65535 && !TestUtil::canConnect(candidate->port + 1) &&
            TestUtil::canListen(candidate->port + 1)) {
            heldPort = std::move(candidate);
        }
    }
    ASSERT_TRUE(heldPort) << "no held port with a free next port";
    const TestUtil::HeldPort& held = *heldPort;
    const std::string commandLine = "harbex://" + std::to_string(held.port);
    // The launcher gets the held port P on its command line and must listen on P + 1, the first
    // free port. Its debug text echoes the command line.
    TestUtil::ChildProcess harbex("Harbex", commandLine);
    ASSERT_TRUE(harbex.started());
    const std::string debugText = "\n_tWinMain:" + commandLine + "\n";
    EXPECT_NE(harbex.debugText(debugText).find(debugText), std::string::npos);
    ASSERT_TRUE(connectsWithin5s(held.port + 1));
    // The exit code 0 and the refused connection afterwards show that the service stopped together
    // with the process.
    ASSERT_TRUE(harbex.requestEnd());
    EXPECT_EQ(harbex.waitForExit(), 0);
    EXPECT_FALSE(TestUtil::canConnect(held.port + 1)) << "the service was stopped";
}

}  // namespace
