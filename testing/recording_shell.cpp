#include "testing/recording_shell.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "simulated_host/library.h"
#include "testing/process_environment.h"

namespace TestUtil {

RecordingShell::RecordingShell(const std::string& opener) {
    recordFile = createTemporaryFile();
    // A folder of its own beside the record, holding "xdg-open" and nothing
    // else, becomes the whole search path: the module finds the stand-in
    // as the system finds its opener, and never the real one.
    openerFolder = recordFile + ".bin";
    std::error_code ignored;
    std::filesystem::create_directory(openerFolder, ignored);
    const std::string program =
        opener.empty() ? SimulatedHost::programFolder() + "/record_shell" : opener;
    std::filesystem::create_symlink(program, openerFolder + "/xdg-open", ignored);
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
    hadPath = path != nullptr;
    setEnvironmentVariable("PATH", openerFolder.c_str());
    setEnvironmentVariable("TAMSEL_SHELL_RECORD", recordFile.c_str());
}

RecordingShell::~RecordingShell() {
    setEnvironmentVariable("PATH", hadPath ? savedPath.c_str() : nullptr);
    setEnvironmentVariable("TAMSEL_SHELL_RECORD", nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(openerFolder, ignored);
    std::remove(recordFile.c_str());
}

std::vector<std::string> RecordingShell::opened() const {
    std::vector<std::string> lines;
    std::ifstream record(recordFile);
    for (std::string line; std::getline(record, line);) lines.push_back(line);
    return lines;
}

}  // namespace TestUtil
