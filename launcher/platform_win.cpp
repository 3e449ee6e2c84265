/*
 * Windows implementation of both platform headers' calls in one file: library loading and lookup,
 * debug text, and the thread's message queue. getMessage keeps the whole MSG in Message::native,
 * so that dispatchMessage can hand the same record back to the system.
 */
#include "launcher/platform.h"

// windows.h comes first: the other Windows headers rely on it.
#include <windows.h>

#include <shlwapi.h>

#include <cstring>

namespace Harbex {
namespace Platform {

static_assert(sizeof(MSG) <= sizeof(Message::native), "a MSG fits the native record");

// The allocation base of the region holding the address is its module's handle. When VirtualQuery
// fails, the base stays null and the executable's folder comes back.
std::string folderOfCode(const void* codeAddress) {
    MEMORY_BASIC_INFORMATION region{};
    VirtualQuery(codeAddress, &region, sizeof region);
    char fileName[MAX_PATH] = {};  // 260 bytes, zero-filled
    GetModuleFileNameA(static_cast<HMODULE>(region.AllocationBase), fileName, MAX_PATH);
    PathRemoveFileSpecA(fileName);
    return fileName;
}

const char* librarySuffix() { return ".dll"; }

LibraryHandle loadLibrary(const std::string& fileName) {
    // The altered search path makes the library's own dependencies load from its folder first.
    return LoadLibraryExA(fileName.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void* findFunction(LibraryHandle library, const char* name) {
    return library ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name))
                   : nullptr;
}

void freeLibrary(LibraryHandle library) {
    if (library) FreeLibrary(static_cast<HMODULE>(library));
}

void debugOutput(const char* text) { OutputDebugStringA(text); }

int getMessage(Message& message) {
    MSG native{};
    BOOL result = GetMessageA(&native, nullptr, 0, 0);
    message.id = native.message;
    message.wParam = native.wParam;
    message.lParam = native.lParam;
    std::memcpy(message.native, &native, sizeof native);
    // GetMessageA answers -1 on failure, 0 for the quit message and nonzero otherwise; on failure
    // the copied fields are those of the zeroed MSG.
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
    PeekMessageA(&ignored, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

bool postThreadMessage(ThreadId thread, unsigned id, std::uintptr_t wParam, std::intptr_t lParam) {
    return PostThreadMessageA(static_cast<DWORD>(thread), id, wParam, lParam) != 0;
}

void postQuitOnTerminationSignals() {}

}  // namespace Platform
}  // namespace Harbex
