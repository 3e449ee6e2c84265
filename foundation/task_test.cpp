/*
 * Tests CTask and its helpers. run calls the stored member, and release frees the task and its
 * argument copies through DeleteTask. Slot 0 frees the memory only under kFreeMemory. Tasks queued
 * in order run in that order. Whatever the member throws stays inside the task, and runThenRelease
 * still releases a task whose run and release both throw.
 */
#include "foundation/task.h"

#include <gtest/gtest.h>

#include "testing/instance_tracker.h"

#include <deque>
#include <new>
#include <string>
#include <vector>

namespace {

using Foundation::CTask;
using Foundation::ITask;
using Foundation::Tuple1;
using Foundation::Tuple2;

struct Display {
    std::vector<std::string> log;
    void create(int count) { log.push_back("create " + std::to_string(count)); }
    bool show(int id, bool shown) {
        log.push_back("show " + std::to_string(id) + (shown ? " true" : " false"));
        // Returns false so a test can show that run ignores the member's result.
        return false;
    }
    void fail(int) { throw 1; }
};

using CreateTask = CTask<Display, void (Display::*)(int), Tuple1<int>>;
using ShowTask = CTask<Display, bool (Display::*)(int, bool), Tuple2<int, bool>>;

// A task whose stored argument counts its copies and destructions.
struct Tracked {
    std::vector<std::string> log;
    // Takes a const reference, so the call adds no copy and the stored tracker is the only one
    // counted.
    void note(const InstanceTracker& value) {
        log.push_back("note " + std::to_string(value.value));
    }
};
using TrackedTask =
    CTask<Tracked, void (Tracked::*)(const InstanceTracker&), Tuple1<InstanceTracker>>;

TEST(TaskTest, RunsOnceThenReleases) {
    Tracked target;
    InstanceTracker::reset();
    ITask* task =
        new TrackedTask(&target, &Tracked::note, Tuple1<InstanceTracker>{InstanceTracker(4)});
    EXPECT_TRUE(target.log.empty()) << "nothing runs when the task is made";
    EXPECT_TRUE(task->run());
    EXPECT_EQ(InstanceTracker::alive(), 1);
    EXPECT_TRUE(task->release());
    // release calls DeleteTask through the deleter delegate, which destroys the stored tracker
    // along with the task.
    EXPECT_EQ(InstanceTracker::alive(), 0) << "release destroyed the task and its arguments";
    EXPECT_EQ(target.log, std::vector<std::string>{"note 4"});
}

// Slot 0 as a host calls it: flags 0 destroys in place and leaves the memory
// to the caller (a leak or a double free shows under the sanitizers).
TEST(TaskTest, SlotZeroFreesOnlyWhenAsked) {
    Tracked target;
    InstanceTracker::reset();
    alignas(TrackedTask) unsigned char storage[sizeof(TrackedTask)];
    ITask* task = new (storage)
        TrackedTask(&target, &Tracked::note, Tuple1<InstanceTracker>{InstanceTracker(1)});
    // Flags 0 runs the destructors and returns the storage address without freeing it, which
    // matters here because the storage is on the stack.
    EXPECT_EQ(task->deletingDestructor(0), static_cast<void*>(storage));
    EXPECT_EQ(InstanceTracker::alive(), 0);

    task = new TrackedTask(&target, &Tracked::note, Tuple1<InstanceTracker>{InstanceTracker(2)});
    // With kFreeMemory, slot 0 also frees the heap memory, and the sanitizers would catch a leak.
    task->deletingDestructor(Foundation::kFreeMemory);
    EXPECT_EQ(InstanceTracker::alive(), 0);
}

TEST(TaskTest, RunDropsTheMembersResult) {
    Display display;
    ITask* task = new ShowTask(&display, &Display::show, Tuple2<int, bool>{17, false});
    // run returns true even though show returned false.
    EXPECT_TRUE(task->run());
    task->release();
    EXPECT_EQ(display.log, std::vector<std::string>{"show 17 false"});
}

TEST(TaskTest, QueueRunsInPostingOrder) {
    Display display;
    std::deque<ITask*> queue;
    queue.push_back(new CreateTask(&display, &Display::create, Tuple1<int>{1}));
    queue.push_back(new ShowTask(&display, &Display::show, Tuple2<int, bool>{2, true}));
    queue.push_back(new CreateTask(&display, &Display::create, Tuple1<int>{3}));
    // Taking tasks from the front of the deque runs them in the order they were pushed.
    while (!queue.empty()) {
        ITask* task = queue.front();
        queue.pop_front();
        task->run();
        task->release();
    }
    EXPECT_EQ(display.log, (std::vector<std::string>{"create 1", "show 2 true", "create 3"}));
}

TEST(TaskTest, MemberThatThrowsStaysInsideTheTask) {
    Display display;
    ITask* task = new CreateTask(&display, &Display::fail, Tuple1<int>{0});
    // The int thrown by fail is caught inside run, which still reports true, and release then
    // frees the task.
    EXPECT_TRUE(task->run());
    EXPECT_TRUE(task->release());
}

TEST(TaskTest, DeleteTaskDestroysTheTaskWithoutRunningItAndIgnoresNull) {
    Tracked target;
    InstanceTracker::reset();
    Foundation::DeleteTask(
        new TrackedTask(&target, &Tracked::note, Tuple1<InstanceTracker>{InstanceTracker(1)}));
    EXPECT_EQ(InstanceTracker::alive(), 0);
    Foundation::DeleteTask(nullptr);
    // DeleteTask destroyed the task without calling note, so the log stays empty.
    EXPECT_TRUE(target.log.empty());
}

// A task from elsewhere (the host, another module) whose run and release
// throw: the receiver still releases it, and nothing leaves runThenRelease.
class ThrowingTask final : public ITask {
public:
    explicit ThrowingTask(std::vector<std::string>& record) : log(record) {}
    void* deletingDestructor(unsigned flags) override {
        return Foundation::DestroyInSlot0(this, flags);
    }
    bool run() override {
        log.push_back("run");
        throw std::bad_alloc();
    }
    bool release() override {
        log.push_back("release");
        // The log entry is written before the task deletes itself; the throw afterwards touches no
        // member.
        Foundation::DeleteTask(this);
        throw 1;
    }

private:
    std::vector<std::string>& log;
};

TEST(TaskTest, RunThenReleaseRunsOnceReleasesOnceAndContainsThrows) {
    std::vector<std::string> log;
    // runThenRelease catches the bad_alloc from run, still calls release, and also catches
    // release's int, so the log shows one run and one release.
    Foundation::runThenRelease(new ThrowingTask(log));
    EXPECT_EQ(log, (std::vector<std::string>{"run", "release"}));

    Tracked target;
    InstanceTracker::reset();
    Foundation::runThenRelease(
        new TrackedTask(&target, &Tracked::note, Tuple1<InstanceTracker>{InstanceTracker(2)}));
    EXPECT_EQ(target.log, (std::vector<std::string>{"note 2"}));
    EXPECT_EQ(InstanceTracker::alive(), 0);

    // A null task returns at once.
    Foundation::runThenRelease(nullptr);
}

}  // namespace
