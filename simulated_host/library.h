// Libraries as the simulated host needs them of the operating system:
// loading the module by file name and finding its exports. One
// implementation per platform beside this header (library_win.cpp,
// library_posix.cpp).
#ifndef SIMULATED_HOST_LIBRARY_H
#define SIMULATED_HOST_LIBRARY_H

#include <string>

namespace SimulatedHost {

/// The folder of the running program, without a trailing separator.
std::string programFolder();
/// The platform's suffix of a loadable library (".dll" or ".so").
const char* librarySuffix();
/// Loads a library by full file name; null on failure.
void* loadLibrary(const std::string& fileName);
/// A function of a loaded library by its plain name; null when missing.
void* findFunction(void* library, const char* name);
void freeLibrary(void* library);

}  // namespace SimulatedHost

#endif
