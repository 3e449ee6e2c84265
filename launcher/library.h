// Libraries and debug output as the launcher needs them of the operating
// system. One implementation per platform beside this header
// (library_win.cpp, library_posix.cpp); the launcher's logic calls only these.
#ifndef LAUNCHER_LIBRARY_H
#define LAUNCHER_LIBRARY_H

#include <string>

namespace Harbex {
namespace Platform {

using LibraryHandle = void*;

/// The folder of the executable file that holds `codeAddress`, without a
/// trailing separator; empty or partial when the system cannot tell.
std::string folderOfCode(const void* codeAddress);
/// ".dll" on Windows, ".so" elsewhere.
const char* librarySuffix();
/// Loads a library by full file name (its own dependencies are searched in
/// its folder first); null on failure.
LibraryHandle loadLibrary(const std::string& fileName);
/// A function of the library by name; null when missing.
void* findFunction(LibraryHandle library, const char* name);
void freeLibrary(LibraryHandle library);
/// Writes to the debugger's output (standard error on POSIX).
void debugOutput(const char* text);

}  // namespace Platform
}  // namespace Harbex

#endif
