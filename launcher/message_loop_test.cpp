/*
 * Checks runMessageLoop on the calling thread. A task message carries an ITask pointer in lParam,
 * and each such task is run and then released on the loop's thread in the order posted. A null
 * task is skipped, other ids are dispatched, and the quit message ends the loop. The tasks append
 * to the shared events list, which each test clears first.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "contract/service_library.h"
#include "contract/slot_zero.h"
#include "contract/task.h"
#include "launcher/launcher.h"

namespace {

namespace Platform = Harbex::Platform;

std::vector<std::string> events;

// A task that records its run and release and the thread they happen on.
class RecordingTask final : public Foundation::ITask {
public:
    RecordingTask(std::string label, Platform::ThreadId* ranOn)
        : name(std::move(label)), thread(ranOn) {}
    void* deletingDestructor(unsigned flags) override {
        return Foundation::DestroyInSlot0(this, flags);
    }
    bool run() override {
        events.push_back("run " + name);
        *thread = Platform::currentThreadId();
        return true;
    }
    // The event is recorded before delete this, because name is gone afterwards.
    bool release() override {
        events.push_back("release " + name);
        delete this;
        return true;
    }

private:
    std::string name;
    Platform::ThreadId* thread;
};

TEST(MessageLoopTest, RunsPostedTasksOnItsThreadInArrivalOrder) {
    events.clear();
    // The queue is made before the poster starts, so posts from the other thread find a queue even
    // when they arrive before the loop first waits.
    Platform::createMessageQueue();
    const Platform::ThreadId loopThread = Platform::currentThreadId();
    Platform::ThreadId ranOn[2] = {};
    std::thread poster([&] {
        auto post = [&](unsigned id, Foundation::ITask* task) {
            Platform::postThreadMessage(loopThread, id, 0, reinterpret_cast<std::intptr_t>(task));
        };
        post(ServiceLibrary::kTaskMessage, new RecordingTask("first", &ranOn[0]));
        post(ServiceLibrary::kTaskMessage, nullptr);  // ignored
        post(0x0400, nullptr);                        // dispatched, not run
        post(ServiceLibrary::kTaskMessage, new RecordingTask("second", &ranOn[1]));
        // Posted last: the loop reads messages in arrival order, so every earlier post is handled
        // before the loop ends.
        post(Platform::kQuitMessage, nullptr);
    });
    Harbex::runMessageLoop();
    poster.join();
    EXPECT_EQ(events, (std::vector<std::string>{"run first", "release first", "run second",
                                                "release second"}));
    EXPECT_EQ(ranOn[0], loopThread);
    EXPECT_EQ(ranOn[1], loopThread);
}

TEST(MessageLoopTest, SameTaskTypePostedTwiceRunsTwice) {
    events.clear();
    Platform::createMessageQueue();
    // Both tasks write the same slot, so only the order of events is checked.
    Platform::ThreadId ranOn = 0;
    const Platform::ThreadId self = Platform::currentThreadId();
    for (const char* name : {"a", "b"}) {
        Platform::postThreadMessage(
            self, ServiceLibrary::kTaskMessage, 0,
            reinterpret_cast<std::intptr_t>(new RecordingTask(name, &ranOn)));
    }
    Platform::postThreadMessage(self, Platform::kQuitMessage, 0, 0);
    Harbex::runMessageLoop();
    EXPECT_EQ(events, (std::vector<std::string>{"run a", "release a", "run b", "release b"}));
}

}  // namespace
