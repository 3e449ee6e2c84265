// The desktop's opener as POSIX tests see it: the module's shell calls open
// nothing but are recorded. While a RecordingShell exists, the search path
// holds only a folder whose "xdg-open" is the program record_shell (built
// beside the tests), which appends the opener's argument, one line each, to
// a record file. Windows has no stand-in: the module calls the real shell.
#ifndef TESTING_RECORDING_SHELL_H
#define TESTING_RECORDING_SHELL_H

#include <string>
#include <vector>

namespace TestUtil {

class RecordingShell {
public:
    /// `opener`: the program that stands in for xdg-open; by default
    /// record_shell beside the running program. A missing program leaves no
    /// opener to find.
    explicit RecordingShell(const std::string& opener = "");
    /// Restores the search path and removes the record and the folder.
    ~RecordingShell();
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;

    /// What the shell was asked to open, in order.
    std::vector<std::string> opened() const;

private:
    std::string recordFile;
    std::string openerFolder;
    std::string savedPath;
    bool hadPath = false;
};

}  // namespace TestUtil

#endif
