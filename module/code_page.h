// The system's ANSI code page, as the module's text encodings need it; one implementation
// per platform (code_page_win.cpp, code_page_posix.cpp).
#ifndef MODULE_CODE_PAGE_H
#define MODULE_CODE_PAGE_H

namespace Tamsel {
namespace Platform {

/// Converts NUL-terminated UTF-8 text to the system's ANSI code page and
/// returns it NUL-terminated in memory from malloc, which the caller frees.
/// Bytes that are not valid UTF-8 and characters the code page cannot hold
/// are converted as the system converts them (on Windows both end up as
/// "?" in the usual code pages); nothing is reported. An empty text when the
/// system reports no characters; null only when allocation fails.
char* convertUtf8ToAnsi(const char* utf8);

}  // namespace Platform
}  // namespace Tamsel

#endif
