#include "video_display/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

/// How long the caller waits for the opener: the shell call runs on the
/// host's main thread, which must answer other clients and a stop request.
constexpr auto kOpenerWait = std::chrono::milliseconds(500);

/// Openers still running when their wait ended, reaped by later calls.
std::mutex openersMutex;
std::vector<pid_t> runningOpeners;

void reapFinishedOpeners() {
    std::lock_guard<std::mutex> lock(openersMutex);
    for (auto it = runningOpeners.begin(); it != runningOpeners.end();) {
        int status = 0;
        const pid_t done = waitpid(*it, &status, WNOHANG);
        it = done == 0 ? it + 1 : runningOpeners.erase(it);
    }
}

}  // namespace

bool executeShell(const char* operation, const char* file, const char* parameters, int) {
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
    reapFinishedOpeners();
    if (!started) return false;
    const auto deadline = std::chrono::steady_clock::now() + kOpenerWait;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR) {
            // A host that ignores SIGCHLD has the system reap the opener,
            // whose status is then unknown: it was started, as the shell
            // reports it.
            return errno == ECHILD;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Still running: it was started, as the Windows shell reports a program
    // it launched. A later call reaps it.
    std::lock_guard<std::mutex> lock(openersMutex);
    runningOpeners.push_back(child);
    return true;
}

}  // namespace Platform
}  // namespace Tamsel
