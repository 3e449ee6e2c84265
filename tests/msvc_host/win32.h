// The few Win32 functions and structures the Microsoft-ABI host and its
// service library use, declared here: they are built without any C runtime
// or platform headers, against import libraries made from kernel32.def and
// user32.def.
#ifndef TESTS_MSVC_HOST_WIN32_H
#define TESTS_MSVC_HOST_WIN32_H

namespace Win32 {

using Handle = void*;
using Dword = unsigned long;
using WParam = unsigned long long;
using LParam = long long;

// kStdOutputHandle is -11 wrapped into an unsigned Dword, the form GetStdHandle takes. The other
// constants carry the values the Windows headers give their namesakes.
constexpr Dword kStdOutputHandle = static_cast<Dword>(-11);
constexpr Dword kGenericRead = 0x80000000;
constexpr Dword kGenericWrite = 0x40000000;
constexpr Dword kFileShareRead = 1;
constexpr Dword kCreateAlways = 2;
constexpr Dword kOpenExisting = 3;
constexpr Dword kFileAttributeNormal = 0x80;
// WaitForSingleObject answers kWaitObject0 when the handle is signalled. Passing kInfinite makes
// it wait with no timeout.
constexpr Dword kWaitObject0 = 0;
constexpr Dword kInfinite = 0xFFFFFFFF;
// kPmNoRemove makes PeekMessageA leave any message in the queue. kWmUser is the first message
// number free for application use.
constexpr unsigned kPmNoRemove = 0;
constexpr unsigned kWmQuit = 0x0012;
constexpr unsigned kWmUser = 0x0400;
// INVALID_HANDLE_VALUE has all bits set, and it is what CreateFileA answers on failure. This is a
// function because a reinterpret_cast cannot appear in a constexpr.
inline Handle invalidHandle() { return reinterpret_cast<Handle>(-1LL); }

// Field order and widths follow STARTUPINFOA. cb must hold the structure's size before
// CreateProcessA reads it.
struct StartupInfoA {
    Dword cb;
    char* reserved;
    char* desktop;
    char* title;
    Dword x, y, xSize, ySize, xCountChars, yCountChars, fillAttribute, flags;
    unsigned short showWindow, reserved2Size;
    unsigned char* reserved2;
    Handle stdInput, stdOutput, stdError;
};
// The system reads these bytes by offset, so the build fails here if padding or field widths stop
// matching the 64-bit layout.
static_assert(sizeof(StartupInfoA) == 104, "STARTUPINFOA of x64");

// CreateProcessA fills this in and returns both handles open, so the caller closes them with
// CloseHandle.
struct ProcessInformation {
    Handle process;
    Handle thread;
    Dword processId;
    Dword threadId;
};
static_assert(sizeof(ProcessInformation) == 24, "PROCESS_INFORMATION of x64");

// Layout: window (8 bytes), message (4) plus 4 bytes of padding, then wParam and lParam (8 each),
// then time, x, y and privateData (4 each), 48 bytes in all.
struct Message {
    void* window;
    unsigned message;
    WParam wParam;
    LParam lParam;
    Dword time;
    long x, y;
    Dword privateData;
};
static_assert(sizeof(Message) == 48, "MSG of x64");

// Declares the leading fields of EXCEPTION_RECORD. It is reached through the pointer in
// ExceptionPointers and never allocated here.
struct ExceptionRecord {
    Dword code;
    Dword flags;
    ExceptionRecord* next;
    void* address;
};

struct ExceptionPointers {
    ExceptionRecord* record;
    // Left as void* because no CONTEXT layout is declared.
    void* context;
};

using ThreadStart = Dword(__stdcall*)(void* parameter);
using ExceptionFilter = long(__stdcall*)(ExceptionPointers* pointers);

}  // namespace Win32

extern "C" {
// C linkage and __stdcall make these names match the entries of the import libraries. On x64,
// __stdcall is accepted and ignored.
__declspec(dllimport) int __stdcall CloseHandle(Win32::Handle handle);
__declspec(dllimport) Win32::Handle
    __stdcall CreateFileA(const char* name, Win32::Dword access, Win32::Dword share, void* security,
                          Win32::Dword disposition, Win32::Dword attributes,
                          Win32::Handle templateFile);
__declspec(dllimport) int __stdcall CreateProcessA(const char* application, char* commandLine,
                                                   void* processSecurity, void* threadSecurity,
                                                   int inheritHandles, Win32::Dword flags,
                                                   void* environment, const char* directory,
                                                   Win32::StartupInfoA* startup,
                                                   Win32::ProcessInformation* information);
__declspec(dllimport) Win32::Handle
    __stdcall CreateThread(void* security, unsigned long long stackSize, Win32::ThreadStart start,
                           void* parameter, Win32::Dword flags, Win32::Dword* threadId);
__declspec(dllimport) int __stdcall DeleteFileA(const char* name);
// noreturn lets callers end a path with ExitProcess and no return.
__declspec(dllimport) __attribute__((noreturn)) void __stdcall ExitProcess(unsigned exitCode);
__declspec(dllimport) int __stdcall FreeLibrary(Win32::Handle module);
__declspec(dllimport) char* __stdcall GetCommandLineA();
__declspec(dllimport) Win32::Dword __stdcall GetCurrentThreadId();
__declspec(dllimport) int __stdcall GetExitCodeProcess(Win32::Handle process,
                                                       Win32::Dword* exitCode);
// Truncates the name to size and answers the count of characters copied, or zero on failure.
__declspec(dllimport) Win32::Dword
    __stdcall GetModuleFileNameA(Win32::Handle module, char* name, Win32::Dword size);
__declspec(dllimport) void* __stdcall GetProcAddress(Win32::Handle module, const char* name);
__declspec(dllimport) Win32::Handle __stdcall GetProcessHeap();
__declspec(dllimport) Win32::Handle __stdcall GetStdHandle(Win32::Dword which);
// Answers null on failure unless flags ask for an exception.
__declspec(dllimport) void* __stdcall HeapAlloc(Win32::Handle heap, Win32::Dword flags,
                                                unsigned long long size);
__declspec(dllimport) int __stdcall HeapFree(Win32::Handle heap, Win32::Dword flags, void* block);
__declspec(dllimport) Win32::Handle __stdcall LoadLibraryA(const char* name);
__declspec(dllimport) int __stdcall ReadFile(Win32::Handle file, void* buffer, Win32::Dword size,
                                             Win32::Dword* read, void* overlapped);
__declspec(dllimport) Win32::ExceptionFilter
    __stdcall SetUnhandledExceptionFilter(Win32::ExceptionFilter filter);
__declspec(dllimport) int __stdcall TerminateProcess(Win32::Handle process, unsigned exitCode);
__declspec(dllimport) Win32::Dword
    __stdcall WaitForSingleObject(Win32::Handle handle, Win32::Dword milliseconds);
__declspec(dllimport) int __stdcall WriteFile(Win32::Handle file, const void* buffer,
                                              Win32::Dword size, Win32::Dword* written,
                                              void* overlapped);

// As well as reading the queue, PeekMessageA creates a message queue for the calling thread if it
// has none. The service library relies on this before another thread posts to it.
__declspec(dllimport) int __stdcall PeekMessageA(Win32::Message* message, void* window,
                                                 unsigned first, unsigned last, unsigned remove);
// Fails, answering zero, when the target thread has no message queue.
__declspec(dllimport) int __stdcall PostThreadMessageA(Win32::Dword threadId, unsigned message,
                                                       Win32::WParam wParam, Win32::LParam lParam);
}

#endif
