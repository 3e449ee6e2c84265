// The console's page, script and style sheet, built into the library so that
// the service needs no files beside it to serve them.
#ifndef PELLORY_CONSOLE_FILES_H
#define PELLORY_CONSOLE_FILES_H

#include <cstddef>
#include <string>

namespace Pellory {

struct EmbeddedFile {
    const char* path;         ///< where the service serves it: "/", "/console.js", ...
    const char* contentType;  ///< the Content-Type to answer with
    const unsigned char* bytes;
    std::size_t size;
};

/// The console file served at the target of a GET (a query after "?" is
/// not part of the path), or null for any other target.
const EmbeddedFile* findConsoleFile(const std::string& target);

}  // namespace Pellory

#endif
