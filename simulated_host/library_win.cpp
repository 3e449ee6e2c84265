/*
 * Finds the folder of the running program and wraps LoadLibraryExA, GetProcAddress and FreeLibrary
 * behind untyped handles, so callers stay the same as on POSIX. Lookups and unloads do nothing on
 * a null handle.
 */
#include "simulated_host/library.h"

#include <windows.h>

namespace SimulatedHost {

std::string programFolder() {
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    // Either separator ends the folder, so "C:\app\host.exe" becomes "C:\app".
    return folder.substr(0, folder.find_last_of("\\/"));
}

const char* librarySuffix() { return ".dll"; }

void* loadLibrary(const std::string& fileName) {
    // With an absolute path, this flag makes Windows look for the library's own dependencies in
    // the library's folder first.
    return LoadLibraryExA(fileName.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void* findFunction(void* library, const char* name) {
    return library ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name))
                   : nullptr;
}

void freeLibrary(void* library) {
    if (library) FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace SimulatedHost
