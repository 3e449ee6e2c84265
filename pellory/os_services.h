// What the service needs of the operating system beyond Asio and thread
// messages: its own folder, the environment, the debug output, and how a
// listening socket keeps its port to itself. One implementation per
// platform beside this header.
#ifndef PELLORY_OS_SERVICES_H
#define PELLORY_OS_SERVICES_H

#include <optional>
#include <string>

#include <boost/asio/ip/tcp.hpp>

namespace Pellory {
namespace Platform {

/// The folder of the library that holds this code, without a trailing
/// separator.
std::string libraryFolder();

/// Writes to the debugger's output (standard error on POSIX).
void debugOutput(const char* text);

/// The value of an environment variable; no value when it is not set.
std::optional<std::string> environmentVariable(const char* name);

/// Sets a listening socket's options before it binds: on POSIX a port left
/// in TIME_WAIT may be taken again; on Windows no other socket may share it.
void prepareListener(boost::asio::ip::tcp::acceptor& acceptor);

/// Hands memory the process freed back to the system where the allocator
/// keeps it otherwise (glibc keeps freed memory of its arenas); called
/// when a burst of unsent messages is over.
void returnFreeMemory();

}  // namespace Platform
}  // namespace Pellory

#endif
