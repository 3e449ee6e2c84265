/*
 * Gives the POSIX thread-message calls, which reach the launcher's message loop only when the
 * loading program exports its post and current-thread functions. Both are looked up once, on first
 * use. Without them every call reports no messages: the id is 0 and posts fail.
 * prepareMessageQueue does nothing here.
 */
#include "pellory/thread_messages.h"

#include <dlfcn.h>

namespace Pellory {
namespace Platform {

namespace {

// The launcher's POSIX stand-ins for the Win32 thread-message calls, looked
// up in the program that loaded us.
using PostFunction = int (*)(unsigned long thread, unsigned id, std::uintptr_t wParam,
                             std::intptr_t lParam);
using CurrentThreadFunction = unsigned long (*)();

struct LauncherQueue {
    PostFunction post = nullptr;
    CurrentThreadFunction current = nullptr;
};

// When only one symbol is found, both are cleared, so the pair is usable together or not at all.
const LauncherQueue& launcherQueue() {
    static const LauncherQueue found = [] {
        LauncherQueue queue;
        queue.post = reinterpret_cast<PostFunction>(dlsym(RTLD_DEFAULT, "PostThreadMessageA"));
        queue.current =
            reinterpret_cast<CurrentThreadFunction>(dlsym(RTLD_DEFAULT, "GetCurrentThreadId"));
        if (!queue.post || !queue.current) queue = LauncherQueue();
        return queue;
    }();
    return found;
}

}  // namespace

bool hasThreadMessages() { return launcherQueue().post != nullptr; }

ThreadId currentThreadId() { return hasThreadMessages() ? launcherQueue().current() : 0; }

void prepareMessageQueue() {}

bool postThreadMessage(ThreadId thread, unsigned id, std::intptr_t lParam) {
    return hasThreadMessages() && launcherQueue().post(thread, id, 0, lParam) != 0;
}

}  // namespace Platform
}  // namespace Pellory
