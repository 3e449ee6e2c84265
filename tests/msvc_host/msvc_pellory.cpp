// A service library for the launcher, built in Microsoft's ABI: it starts
// on the first port it is offered, and from a thread of its own posts one
// task to the thread that started it as thread message 0x465, then the quit
// message. It logs what happens to msvc_task.log beside itself, so that the
// host that ran the launcher can check that the task ran, then was released,
// both on the launcher's main thread.
#include "tests/msvc_host/contract.h"
#include "tests/msvc_host/freestanding.h"
#include "tests/msvc_host/win32.h"

extern "C" char __ImageBase;  // this library's own module handle, from the linker

namespace {

using Freestanding::Text;

constexpr unsigned kTaskMessage = 0x465;

Win32::Dword mainThread = 0;
Win32::Handle poster = nullptr;
Text* logged = nullptr;

/// Appends a line to the log and writes the whole log out again, so that
/// the file tells how far things got even if the launcher dies.
void logLine(const Text& line) {
    if (!logged) logged = new Text;
    *logged << line << "\n";
    char name[1024] = {};
    GetModuleFileNameA(&__ImageBase, name, sizeof name - 1);
    SizeT cut = 0;
    for (SizeT i = 0; name[i]; ++i) {
        if (name[i] == '\\' || name[i] == '/') cut = i;
    }
    Text path = Text().append(name, cut) << "\\msvc_task.log";
    Win32::Handle file =
        CreateFileA(path.c_str(), Win32::kGenericWrite, Win32::kFileShareRead, nullptr,
                    Win32::kCreateAlways, Win32::kFileAttributeNormal, nullptr);
    if (file == Win32::invalidHandle()) return;
    Win32::Dword written = 0;
    WriteFile(file, logged->c_str(), static_cast<Win32::Dword>(logged->size()), &written, nullptr);
    CloseHandle(file);
}

const char* threadName() {
    return GetCurrentThreadId() == mainThread ? "the main thread" : "another thread";
}

class RecordingTask : public Foundation::ITask {
public:
    ~RecordingTask() override { logLine("task freed"); }
    bool run() override {
        logLine(Text("run on ") << threadName());
        return true;
    }
    bool release() override {
        logLine(Text("release on ") << threadName());
        delete this;
        return true;
    }
};

Win32::Dword __stdcall postTask(void*) {
    Foundation::ITask* task = new RecordingTask;
    if (!PostThreadMessageA(mainThread, kTaskMessage, 0, reinterpret_cast<Win32::LParam>(task))) {
        logLine("the task could not be posted");
        delete task;
    }
    if (!PostThreadMessageA(mainThread, Win32::kWmQuit, 0, 0)) {
        logLine("the quit message could not be posted");
    }
    return 0;
}

}  // namespace

extern "C" __declspec(dllexport) int StartBrantel(const char* address, int port, void*) {
    logLine(Text("start ") << address << " " << port);
    mainThread = GetCurrentThreadId();
    // The caller's message queue must exist before another thread posts to it.
    Win32::Message message;
    PeekMessageA(&message, nullptr, Win32::kWmUser, Win32::kWmUser, Win32::kPmNoRemove);
    poster = CreateThread(nullptr, 0, &postTask, nullptr, 0, nullptr);
    return poster != nullptr;
}

extern "C" __declspec(dllexport) void StopBrantel(int port) {
    if (poster) {
        WaitForSingleObject(poster, Win32::kInfinite);
        CloseHandle(poster);
        poster = nullptr;
    }
    logLine(Text("stop ") << port);
}
