#include "pellory/thread_messages.h"

#include <windows.h>

namespace Pellory {
namespace Platform {

bool hasThreadMessages() { return true; }

ThreadId currentThreadId() { return GetCurrentThreadId(); }

void prepareMessageQueue() {
    // A thread has a message queue once it has asked for a message.
    MSG ignored;
    PeekMessageA(&ignored, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

bool postThreadMessage(ThreadId thread, unsigned id, std::intptr_t lParam) {
    return PostThreadMessageA(static_cast<DWORD>(thread), id, 0, lParam) != 0;
}

}  // namespace Platform
}  // namespace Pellory
