// The operating-system call of the display: the system shell.
#ifndef VIDEO_DISPLAY_SHELL_H
#define VIDEO_DISPLAY_SHELL_H

namespace Tamsel {
namespace Platform {

/// Asks the shell to perform `operation` on `file` with `parameters`, with
/// no owner window and no working directory, and waits until it has started
/// it. True only when the shell reports success.
///
/// Windows: ShellExecuteA, success being a result above 32.
/// POSIX: the file browser "Explorer.exe" with "/select, P" opens the folder
/// of P (any other file: the file itself) with the desktop's opener,
/// xdg-open; success is the opener's exit status 0, or an opener still
/// running after half a second (it was started; a later call reaps it), so
/// that the caller, the host's main thread, is never held longer.
///
/// POSIX: xdg-open is looked up in PATH, which is how tests stand in for it;
/// it gets the standard streams and no other descriptor. A host that ignores
/// SIGCHLD gets true once the opener started, its status being unknown.
bool executeShell(const char* operation, const char* file, const char* parameters, int showCommand);

}  // namespace Platform
}  // namespace Tamsel

#endif
