/*
 * Finds the folder of the running program and wraps dlopen, dlsym and dlclose so callers can load
 * a shared library by file name, find its exports and unload it. Lookups and unloads do nothing on
 * a null handle.
 */
#include "simulated_host/library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace SimulatedHost {

std::string programFolder() {
    char path[PATH_MAX] = {};
    // readlink writes no terminating null and returns -1 on failure; a failure gives an empty
    // folder.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string folder(path, length > 0 ? static_cast<size_t>(length) : 0);
    // Keeps everything before the last slash, so "/opt/app/host" becomes "/opt/app".
    return folder.substr(0, folder.find_last_of('/'));
}

const char* librarySuffix() { return ".so"; }

void* loadLibrary(const std::string& fileName) {
    return dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* findFunction(void* library, const char* name) {
    return library ? dlsym(library, name) : nullptr;
}

void freeLibrary(void* library) {
    if (library) dlclose(library);
}

}  // namespace SimulatedHost
