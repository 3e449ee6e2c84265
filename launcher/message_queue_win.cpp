/*
 * Windows message queue calls. A Win32 MSG is copied whole into Message::native, so that
 * dispatchMessage can rebuild it, and its id and parameters are copied out for the launcher.
 */
#include "launcher/message_queue.h"

#include <windows.h>

#include <cstring>

namespace Harbex {
namespace Platform {

static_assert(sizeof(MSG) <= sizeof(Message::native), "a MSG fits the native record");

int getMessage(Message& message) {
    MSG native{};
    BOOL result = GetMessageA(&native, nullptr, 0, 0);
    message.id = native.message;
    message.wParam = native.wParam;
    message.lParam = native.lParam;
    std::memcpy(message.native, &native, sizeof native);
    // On failure the fields hold the zeroed MSG; GetMessageA answers 0 only for the quit message.
    if (result == -1) return -1;
    return result ? 1 : 0;
}

void dispatchMessage(const Message& message) {
    MSG native;
    std::memcpy(&native, message.native, sizeof native);
    DispatchMessageA(&native);
}

ThreadId currentThreadId() { return GetCurrentThreadId(); }

void createMessageQueue() {
    MSG ignored;
    // Peeking makes the system create the thread's queue; PM_NOREMOVE leaves any waiting message
    // in place.
    PeekMessageA(&ignored, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

bool postThreadMessage(ThreadId thread, unsigned id, std::uintptr_t wParam, std::intptr_t lParam) {
    return PostThreadMessageA(static_cast<DWORD>(thread), id, wParam, lParam) != 0;
}

void postQuitOnTerminationSignals() {}

}  // namespace Platform
}  // namespace Harbex
