// What a test hands on to the programs it starts: temporary files and the
// process's environment. One implementation per platform beside this header
// (process_environment_win.cpp, process_environment_posix.cpp).
#ifndef TESTING_PROCESS_ENVIRONMENT_H
#define TESTING_PROCESS_ENVIRONMENT_H

#include <string>

namespace TestUtil {

/// Creates an empty file with a unique name in the system's folder for
/// temporary files; its name, or empty on failure.
std::string createTemporaryFile();
/// Sets a variable of the process's environment, which the programs it
/// starts inherit; a null value removes it.
void setEnvironmentVariable(const char* name, const char* value);

}  // namespace TestUtil

#endif
