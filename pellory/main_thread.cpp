#include "pellory/main_thread.h"

#include <memory>

#include "contract/service_library.h"
#include "foundation/task.h"

namespace Pellory {

namespace {

/// A piece of work in the shape of a task: the task calls run once, which
/// runs the work and frees it.
struct Work {
    std::function<void()> body;
    void runOnce(int) {
        std::unique_ptr<Work> self(this);
        body();
    }
};
using WorkTask = Foundation::CTask<Work, void (Work::*)(int), Foundation::Tuple1<int>>;

}  // namespace

MainThread::MainThread()
    : launcherQueue(Platform::hasThreadMessages()), target(Platform::currentThreadId()) {
    if (launcherQueue) {
        Platform::prepareMessageQueue();
    } else {
        own = std::thread([this] { runOwnQueue(); });
    }
}

MainThread::~MainThread() { finish(); }

void MainThread::post(Foundation::ITask* task) {
    if (task && !handOver(task)) task->release();
}

void MainThread::post(std::function<void()> work) {
    auto held = std::make_unique<Work>(Work{std::move(work)});
    Foundation::ITask* task = new WorkTask(held.get(), &Work::runOnce, Foundation::Tuple1<int>{0});
    if (!handOver(task)) {
        task->release();
        return;  // the work never runs, and is freed here
    }
    held.release();  // the work frees itself when it runs
}

bool MainThread::handOver(Foundation::ITask* task) {
    if (launcherQueue) {
        return Platform::postThreadMessage(target, ServiceLibrary::kTaskMessage,
                                           reinterpret_cast<std::intptr_t>(task));
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (finished) return false;
    queue.push_back(task);
    ready.notify_one();
    return true;
}

void MainThread::finish() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (finished) return;
        finished = true;
    }
    ready.notify_one();
    if (own.joinable()) own.join();
}

void MainThread::runOwnQueue() {
    for (;;) {
        Foundation::ITask* task = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex);
            ready.wait(lock, [this] { return finished || !queue.empty(); });
            if (queue.empty()) return;  // finished, and everything ran
            task = queue.front();
            queue.pop_front();
        }
        Foundation::runThenRelease(task);
    }
}

}  // namespace Pellory
