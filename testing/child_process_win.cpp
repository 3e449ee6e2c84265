/*
 * Starts a program from the simulated host's program folder as a debuggee on a thread of its own,
 * and collects the ANSI strings the child passes to OutputDebugStringA. The constructor blocks
 * until that thread reports whether CreateProcessA succeeded. The thread then loops over debug
 * events until the child exits. Both threads share State under one mutex, with one condition
 * variable signalled on start, on each new piece of text and on exit. debugText and waitForExit
 * wait on it for at most kPatience, requestEnd posts WM_QUIT to the child's main thread, and the
 * destructor terminates a child that is still running before it joins.
 */
#include "testing/child_process.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "simulated_host/library.h"

namespace TestUtil {

namespace {
// The longest any wait here lasts: debugText, waitForExit and the retries of requestEnd each give
// up after five seconds.
constexpr auto kPatience = std::chrono::seconds(5);
}

// The child runs under a debugger thread of the test's own, which is how a
// test reads what a windowed program writes with OutputDebugStringA. That
// thread starts the child (a debugger must) and ends with it.
struct ChildProcess::State {
    std::mutex lock;
    std::condition_variable changed;
    // startDone means the creation attempt finished, whatever its outcome, and started means it
    // succeeded; the constructor waits only for startDone.
    bool startDone = false;
    bool started = false;
    bool ended = false;
    DWORD exitCode = 0;
    // Closed by the destructor only after the debugger thread is joined, since handleDebugString
    // reads the child's memory through it.
    HANDLE process = nullptr;
    // A thread id, not a handle: requestEnd addresses the child's main thread with it through
    // PostThreadMessageA.
    DWORD mainThread = 0;
    std::string text;
    std::thread debugger;

    void debug(std::string program, std::string argument);
    void handleDebugString(const OUTPUT_DEBUG_STRING_INFO& info);
};

void ChildProcess::State::debug(std::string program, std::string argument) {
    std::string commandLine = "\"" + program + "\" " + argument;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcessA may write into the command line, so a writable buffer is passed, and the path
    // is quoted to keep any blanks in it; e.g. program C:\t\Harbex.exe with argument -v gives
    // "C:\t\Harbex.exe" -v.
    const BOOL created = CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                                        DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr, &startup, &info);
    {
        std::lock_guard<std::mutex> guard(lock);
        startDone = true;
        started = created != FALSE;
        process = info.hProcess;
        mainThread = info.dwThreadId;
    }
    // The lock is released before notifying, so the waiting constructor can take it at once.
    changed.notify_all();
    if (!created) return;
    // Only the process handle is kept; the main thread is reached by its id.
    CloseHandle(info.hThread);

    for (bool running = true; running;) {
        DEBUG_EVENT event{};
        // If the wait fails, the loop ends without setting ended, so waitForExit times out with
        // -1.
        if (!WaitForDebugEvent(&event, INFINITE)) break;
        DWORD continueStatus = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case OUTPUT_DEBUG_STRING_EVENT:
            handleDebugString(event.u.DebugString);
            break;
        case EXCEPTION_DEBUG_EVENT:
            // Only the loader's first breakpoint is the debugger's; the
            // child's own exceptions go back to it.
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
                continueStatus = DBG_EXCEPTION_NOT_HANDLED;
            }
            break;
        case CREATE_PROCESS_DEBUG_EVENT:
            // The debugger receives these image file handles with the event and must close them
            // itself.
            if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
            break;
        case EXIT_PROCESS_DEBUG_EVENT: {
            std::lock_guard<std::mutex> guard(lock);
            ended = true;
            exitCode = event.u.ExitProcess.dwExitCode;
            running = false;
            break;
        }
        default:
            break;
        }
        // Every event, the exit included, must be continued before the child proceeds.
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continueStatus);
        // Wakes waitForExit and debugText, whose conditions both accept ended.
        if (!running) changed.notify_all();
    }
}

void ChildProcess::State::handleDebugString(const OUTPUT_DEBUG_STRING_INFO& info) {
    // Unicode and empty strings are skipped.
    if (info.fUnicode || info.nDebugStringLength == 0) return;  // the launcher writes ANSI text
    std::string piece(info.nDebugStringLength, '\0');
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, info.lpDebugStringData, &piece[0], piece.size(), &read)) return;
    piece.resize(read);
    // The length counts the terminating NUL, so "hi" arrives as 3 bytes and is stored as "hi".
    if (!piece.empty() && piece.back() == '\0') piece.pop_back();
    {
        std::lock_guard<std::mutex> guard(lock);
        text += piece;
    }
    changed.notify_all();
}

ChildProcess::ChildProcess(const std::string& name, const std::string& argument)
    : state(new State) {
    const std::string program = SimulatedHost::programFolder() + "\\" + name + ".exe";
    // The thread gets its own copies of both strings, and state stays alive until the destructor
    // has joined it.
    state->debugger = std::thread(&State::debug, state.get(), program, argument);
    std::unique_lock<std::mutex> guard(state->lock);
    // Once startDone is set, started never changes, so started() can read it without the lock.
    state->changed.wait(guard, [this] { return state->startDone; });
}

ChildProcess::~ChildProcess() {
    {
        std::lock_guard<std::mutex> guard(state->lock);
        // Terminating the child makes the debugger thread receive the exit event and leave its
        // loop, which the join below needs.
        if (state->started && !state->ended) TerminateProcess(state->process, 1);
    }
    // The join must come first, because the debugger thread still uses process.
    state->debugger.join();
    if (state->process) CloseHandle(state->process);
}

bool ChildProcess::started() const { return state->started; }

std::string ChildProcess::debugText(const std::string& wanted) {
    std::unique_lock<std::mutex> guard(state->lock);
    // Returns the text collected so far, whether the wanted text appeared, the child ended or the
    // wait timed out; the caller checks.
    state->changed.wait_for(guard, kPatience, [&] {
        return state->ended || state->text.find(wanted) != std::string::npos;
    });
    return state->text;
}

bool ChildProcess::requestEnd() {
    // The main thread takes messages once its loop runs: until then the
    // post fails, so it is repeated for a while.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (state->started && std::chrono::steady_clock::now() < deadline) {
        // The post fails until the child's main thread has a message queue.
        if (PostThreadMessageA(state->mainThread, WM_QUIT, 0, 0)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int ChildProcess::waitForExit() {
    std::unique_lock<std::mutex> guard(state->lock);
    // -1 on timeout; otherwise the child's DWORD exit code, cast to int.
    if (!state->changed.wait_for(guard, kPatience, [this] { return state->ended; })) return -1;
    return static_cast<int>(state->exitCode);
}

}  // namespace TestUtil
