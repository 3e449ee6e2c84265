#include "video_display/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>

extern char** environ;

namespace Tamsel {
namespace Platform {

namespace {

/// What the opener is asked to open: for the file browser's "/select, P",
/// the folder of P; otherwise the file itself.
std::string openTarget(const char* file, const char* parameters) {
    static const char select[] = "/select, ";
    if (std::strcmp(file, "Explorer.exe") != 0 || !parameters ||
        std::strncmp(parameters, select, sizeof select - 1) != 0) {
        return file;
    }
    const std::string path = parameters + sizeof select - 1;
    const std::string::size_type slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    const std::string folder = slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
    // A relative folder named like an option ("--help") is still a folder.
    return folder[0] == '-' ? "./" + folder : folder;
}

}  // namespace

bool ExecuteShell(const char* operation, const char* file, const char* parameters, int) {
    if (!operation || !file || std::strcmp(operation, "open") != 0) return false;
    std::string opener = "xdg-open";  // found through PATH, as the system looks it up
    std::string target = openTarget(file, parameters);
    char* argv[] = {&opener[0], &target[0], nullptr};
    // The opener gets the standard streams and no other descriptor of the
    // host's, whether or not the host marked them close-on-exec.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    pid_t child = 0;
    const bool started =
        posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
        posix_spawnp(&child, opener.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno == EINTR) continue;
        // A host that ignores SIGCHLD has the system reap the opener, whose
        // status is then unknown: it was started, as the shell reports it.
        return errno == ECHILD;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace Platform
}  // namespace Tamsel
