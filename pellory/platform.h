// What the service needs of the operating system beyond Asio: its own
// folder, the launcher's thread messages, the environment, and how a
// listening socket keeps its port to itself. One implementation per
// platform beside this header.
#ifndef PELLORY_PLATFORM_H
#define PELLORY_PLATFORM_H

#include <cstdint>
#include <optional>
#include <string>

#include <boost/asio/ip/tcp.hpp>

namespace Pellory {
namespace Platform {

/// A thread that thread messages can be posted to, as the launcher's
/// message queues know it.
using ThreadId = unsigned long;

/// The folder of the library that holds this code, without a trailing
/// separator.
std::string libraryFolder();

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

/// Writes to the debugger's output (standard error on POSIX).
void debugOutput(const char* text);

/// The value of an environment variable; no value when it is not set.
std::optional<std::string> environmentVariable(const char* name);

/// Sets a listening socket's options before it binds: on POSIX a port left
/// in TIME_WAIT may be taken again; on Windows no other socket may share it.
void prepareListener(boost::asio::ip::tcp::acceptor& acceptor);

}  // namespace Platform
}  // namespace Pellory

#endif
