/*
 * Converts UTF-8 text to the system ANSI code page by way of UTF-16, calling each Windows
 * conversion twice: first with no buffer to learn the count, then to fill a zeroed buffer of that
 * size. A failed conversion yields an allocated empty string, a failed allocation yields null, and
 * any other result is calloc memory.
 */
#include "module/code_page.h"

#include <windows.h>

#include <cstdlib>
#include <new>

namespace Tamsel {
namespace Platform {

namespace {

constexpr UINT kUtf8CodePage = 65001;
constexpr UINT kAnsiCodePage = 0;

char* emptyText() { return static_cast<char*>(std::calloc(1, 1)); }

}  // namespace

char* convertUtf8ToAnsi(const char* utf8) {
    // The counts include the terminator, since the lengths passed are -1.
    const int wideCount = MultiByteToWideChar(kUtf8CodePage, 0, utf8, -1, nullptr, 0);
    if (wideCount <= 0) {
        return emptyText();
    }
    wchar_t* wide = new (std::nothrow) wchar_t[static_cast<size_t>(wideCount) + 1]();
    if (wide == nullptr) {
        return nullptr;
    }
    MultiByteToWideChar(kUtf8CodePage, 0, utf8, -1, wide, wideCount);

    char* text = nullptr;
    const int byteCount =
        WideCharToMultiByte(kAnsiCodePage, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (byteCount <= 0) {
        text = emptyText();
    } else {
        text = static_cast<char*>(std::calloc(static_cast<size_t>(byteCount) + 1, 1));
        if (text != nullptr) {
            WideCharToMultiByte(kAnsiCodePage, 0, wide, -1, text, byteCount, nullptr, nullptr);
        }
    }
    delete[] wide;
    return text;
}

}  // namespace Platform
}  // namespace Tamsel
