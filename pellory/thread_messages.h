// Thread messages of the program that loaded the service: how the service
// reaches the launcher's main thread. One implementation per platform
// beside this header.
#ifndef PELLORY_THREAD_MESSAGES_H
#define PELLORY_THREAD_MESSAGES_H

#include <cstdint>

namespace Pellory {
namespace Platform {

/// A thread that thread messages can be posted to, as the launcher's
/// message queues know it.
using ThreadId = unsigned long;

/// Whether thread messages posted here reach a message loop of the program
/// that loaded the service. Windows has them always; on POSIX the launcher
/// exports its queue to the libraries it loads, and a program that does
/// not (a test loading the library) has none.
bool hasThreadMessages();
/// The calling thread, as postThreadMessage names it; 0 without thread
/// messages.
ThreadId currentThreadId();
/// Makes sure the calling thread has a message queue, so that messages
/// posted to it before it first waits are kept.
void prepareMessageQueue();
/// Posts message `id` with `lParam` to `thread`; false when it cannot.
bool postThreadMessage(ThreadId thread, unsigned id, std::intptr_t lParam);

}  // namespace Platform
}  // namespace Pellory

#endif
