/*
 * Windows implementation of the library calls: finding the folder of a module, loading and freeing
 * libraries, looking up their functions and writing debug text.
 */
#include "launcher/library.h"

// windows.h comes first: the other Windows headers rely on it.
#include <windows.h>

#include <shlwapi.h>

namespace Harbex {
namespace Platform {

// The allocation base of the region holding the address is the module's base, used as its handle;
// a failed query leaves it null, which makes GetModuleFileNameA name the executable. A path longer
// than 260 bytes comes back cut short.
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

}  // namespace Platform
}  // namespace Harbex
