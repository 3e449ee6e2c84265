/*
 * Creates uniquely named empty temporary files and sets or removes environment variables through
 * the POSIX calls.
 */
#include "testing/process_environment.h"

#include <unistd.h>

#include <cstdlib>

namespace TestUtil {

std::string createTemporaryFile() {
    const char* folder = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkstemp replaces the six X's in place, hence
    // the writable buffer.
    std::string name = std::string(folder && *folder ? folder : "/tmp") + "/tamsel_XXXXXX";
    const int file = mkstemp(&name[0]);
    if (file < 0) return std::string();
    close(file);
    return name;
}

void setEnvironmentVariable(const char* name, const char* value) {
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

}  // namespace TestUtil
