// The launcher's contract with the web-socket service library ("Pellory").
// The service implements the two exports, which the launcher finds by name
// and calls on its main thread. The launcher implements the task message:
// the service posts the module's tasks to the launcher's main thread as
// thread message kTaskMessage, and the launcher's message loop runs each
// once, then releases it.
#ifndef CONTRACT_SERVICE_LIBRARY_H
#define CONTRACT_SERVICE_LIBRARY_H

extern "C" {

/// (address, port, reserved, not read) -> nonzero when the service now
/// serves at address:port, 0 when it cannot.
int StartBrantel(const char* address, int port, void* reserved);

/// Stops serving at `port`, closing every client there.
void StopBrantel(int port);
}

namespace ServiceLibrary {

using StartBrantelFunction = decltype(&StartBrantel);
using StopBrantelFunction = decltype(&StopBrantel);

/// The thread message that carries a task: lParam is an ITask pointer, which
/// the receiver runs once and then releases; a null one is ignored.
constexpr unsigned kTaskMessage = 0x465;

}  // namespace ServiceLibrary

#endif
