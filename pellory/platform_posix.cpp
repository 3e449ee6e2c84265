/*
 * Provides the POSIX side of the platform layer. Thread messages work only when the loading
 * program exports the launcher's post and current-thread functions; both are looked up once and
 * kept together or not at all. The library's folder is found from the address of a local function.
 * Environment lookup and debug output wrap the C library, and listeners may reuse a port left in
 * TIME_WAIT.
 */
#include "pellory/platform.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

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

// Resolved once, on first use. When only one of the two symbols is found, both are cleared, so
// hasThreadMessages never reports a queue whose current-thread call is missing.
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

// Its only use is its address, which dladdr maps to the file of this library.
void locator() {}

}  // namespace

// For example, "/a/b/lib.so" gives "/a/b". A name without a slash, or a failed lookup, gives ".".
std::string libraryFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&locator), &info) || !info.dli_fname) return ".";
    const std::string file = info.dli_fname;
    const std::string::size_type slash = file.find_last_of('/');
    return slash == std::string::npos ? "." : file.substr(0, slash);
}

bool hasThreadMessages() { return launcherQueue().post != nullptr; }

ThreadId currentThreadId() {
    return hasThreadMessages() ? launcherQueue().current() : 0;
}

void prepareMessageQueue() {}

bool postThreadMessage(ThreadId thread, unsigned id, std::intptr_t lParam) {
    return hasThreadMessages() && launcherQueue().post(thread, id, 0, lParam) != 0;
}

void debugOutput(const char* text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}

std::optional<std::string> environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

void prepareListener(boost::asio::ip::tcp::acceptor& acceptor) {
    acceptor.set_option(boost::asio::socket_base::reuse_address(true));
}

}  // namespace Platform
}  // namespace Pellory
