// The thread on which the host runs the module's tasks and every client
// call: the launcher's main thread, reached by the launcher's task message like
// every task the launcher runs. A program without thread messages (a test
// that loads the library itself, on POSIX) gets a thread of the service's
// own instead, so that the same work still runs one piece at a time.
#ifndef PELLORY_MAIN_THREAD_H
#define PELLORY_MAIN_THREAD_H

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "contract/task.h"
#include "pellory/thread_messages.h"

namespace Pellory {

class MainThread {
public:
    /// Takes the calling thread as the main thread when the program has
    /// thread messages.
    MainThread();
    /// finish().
    ~MainThread();
    MainThread(const MainThread&) = delete;
    MainThread& operator=(const MainThread&) = delete;

    /// Hands a task over: it is run, then released, on the main thread.
    /// After finish(), a task is released without running.
    void post(Foundation::ITask* task);
    /// Runs `work` on the main thread.
    void post(std::function<void()> work);
    /// A thread of our own runs what is queued and ends; the launcher's
    /// thread is left as it is. Later posts are released unrun.
    void finish();

private:
    /// Queues the task; false when it was not taken (after finish(), or
    /// the launcher's queue refused it), and the caller still owns it.
    bool handOver(Foundation::ITask* task);
    void runOwnQueue();

    const bool launcherQueue;
    const Platform::ThreadId target;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Foundation::ITask*> queue;
    bool finished = false;
    std::thread own;
};

}  // namespace Pellory

#endif
