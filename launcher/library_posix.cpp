#include "launcher/library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

namespace Harbex {
namespace Platform {

std::string folderOfCode(const void* codeAddress) {
    Dl_info info{};
    if (!dladdr(codeAddress, &info) || !info.dli_fname) return std::string();
    std::string file = info.dli_fname;
    if (file.find('/') == std::string::npos) {
        // The main program is named as it was started; found through PATH,
        // that name holds no folder, so ask the system for its file.
        char path[4096] = {};
        ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
        file.assign(path, length > 0 ? static_cast<size_t>(length) : 0);
    }
    std::string::size_type slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

const char* librarySuffix() { return ".so"; }

LibraryHandle loadLibrary(const std::string& fileName) {
    return dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* findFunction(LibraryHandle library, const char* name) {
    return library ? dlsym(library, name) : nullptr;
}

void freeLibrary(LibraryHandle library) {
    if (library) dlclose(library);
}

void debugOutput(const char* text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}

}  // namespace Platform
}  // namespace Harbex
