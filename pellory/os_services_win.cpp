/*
 * Windows versions of the platform services, using the Win32 ANSI calls for the module path and
 * the environment, the debugger output and the process heap.
 */
#include "pellory/os_services.h"

#include <windows.h>

#include <vector>

namespace Pellory {
namespace Platform {

namespace {
// Its address identifies this module to GetModuleHandleExA; the unchanged-refcount flag keeps the
// lookup from holding the module loaded.
void locator() {}
}  // namespace

std::string libraryFolder() {
    HMODULE self = nullptr;
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&locator), &self);
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
    const std::string file(path, length);
    // Both separators are searched, since a module path may use either.
    const std::string::size_type slash = file.find_last_of("\\/");
    return slash == std::string::npos ? "." : file.substr(0, slash);
}

void debugOutput(const char* text) { OutputDebugStringA(text); }

std::optional<std::string> environmentVariable(const char* name) {
    // Asking with no buffer returns the size needed including the terminating NUL, or 0 when the
    // variable is not set.
    const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::vector<char> value(needed);
    const DWORD length = GetEnvironmentVariableA(name, value.data(), needed);
    // A length not below the buffer size means the value grew between the two calls, so no value
    // is returned.
    if (length >= needed) return std::nullopt;
    return std::string(value.data(), length);
}

void prepareListener(boost::asio::ip::tcp::acceptor& acceptor) {
    // SO_EXCLUSIVEADDRUSE: no other socket may bind the port while we hold it.
    using ExclusiveAddressUse =
        boost::asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
    acceptor.set_option(ExclusiveAddressUse(true));
}

void returnFreeMemory() { HeapCompact(GetProcessHeap(), 0); }

}  // namespace Platform
}  // namespace Pellory
