/*
 * Finds the console file that the build-generated table holds for a request target.
 */
#include "pellory/console_files.h"

namespace Pellory {

// Generated from pellory/console/ at build time.
extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

const EmbeddedFile* findConsoleFile(const std::string& target) {
    // Example: "/?reload=1" becomes "/"; with no "?", npos keeps the whole target. The match is
    // exact and case-sensitive, with no path normalising.
    const std::string path = target.substr(0, target.find('?'));
    for (std::size_t i = 0; i < kEmbeddedFileCount; ++i) {
        if (path == kEmbeddedFiles[i].path) return &kEmbeddedFiles[i];
    }
    return nullptr;
}

}  // namespace Pellory
