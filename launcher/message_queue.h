// The calling thread's message queue as the launcher needs it of the
// operating system. One implementation per platform beside this header
// (message_queue_win.cpp, message_queue_posix.cpp).
#ifndef LAUNCHER_MESSAGE_QUEUE_H
#define LAUNCHER_MESSAGE_QUEUE_H

#include <cstdint>

namespace Harbex {
namespace Platform {

/// A message of the thread's queue.
struct Message {
    unsigned id = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    /// The platform's own record of the message, for dispatching it.
    alignas(8) unsigned char native[64] = {};
};

/// The thread message that ends a message loop.
constexpr unsigned kQuitMessage = 0x0012;

/// Waits for the calling thread's next message: 1 for a message, 0 for the
/// quit message, -1 on failure.
int getMessage(Message& message);
/// Hands a message that is not the launcher's own to its window procedure.
void dispatchMessage(const Message& message);

/// An identifier of a thread that messages can be posted to.
using ThreadId = unsigned long;
ThreadId currentThreadId();
/// Makes sure the calling thread has a message queue, so that other threads
/// can post to it before it first waits for a message.
void createMessageQueue();
/// Posts a message to the queue of `thread`; false when it cannot.
bool postThreadMessage(ThreadId thread, unsigned id, std::uintptr_t wParam, std::intptr_t lParam);
/// Makes Ctrl-C and termination requests post the quit message to the
/// calling (main) thread; call before any other thread starts. Nothing to do
/// on Windows, where the system ends a windowed program itself.
void postQuitOnTerminationSignals();

}  // namespace Platform
}  // namespace Harbex

#endif
