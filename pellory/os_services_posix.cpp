/*
 * POSIX versions of the platform services, using dladdr, the C library and, with glibc,
 * malloc_trim.
 */
#include "pellory/os_services.h"

#include <dlfcn.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <cstdlib>

namespace Pellory {
namespace Platform {

namespace {
// An empty function whose address lies in this library's code, so dladdr can name the file that
// holds it.
void locator() {}
}  // namespace

std::string libraryFolder() {
    Dl_info info{};
    // Falls back to the current folder when the library cannot be found or its file name has no
    // slash.
    if (!dladdr(reinterpret_cast<const void*>(&locator), &info) || !info.dli_fname) return ".";
    const std::string file = info.dli_fname;
    const std::string::size_type slash = file.find_last_of('/');
    return slash == std::string::npos ? "." : file.substr(0, slash);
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

void returnFreeMemory() {
#if defined(__GLIBC__)
    // A pad of 0 keeps no spare memory at the top of the heap.
    malloc_trim(0);
#endif
}

}  // namespace Platform
}  // namespace Pellory
