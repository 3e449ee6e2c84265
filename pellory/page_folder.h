// A folder of the user's own web page, served at /app/ on the service's own
// origin, so that a first page needs no origin setting. scripts/run --page
// DIR names it in the environment variable PELLORY_PAGE_DIR.
#ifndef PELLORY_PAGE_FOLDER_H
#define PELLORY_PAGE_FOLDER_H

#include <cstddef>
#include <optional>
#include <string>

namespace Pellory {

class PageFolder {
public:
    /// Files above this are not served (a page's files are small).
    static constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

    struct File {
        std::string contentType;
        std::string bytes;
    };

    /// Serves the files of `folder`; an empty folder name serves nothing.
    explicit PageFolder(std::string folder);

    bool enabled() const { return !root.empty(); }

    /// The file at `path`, the part of a GET's target after "/app/" (its
    /// query removed, %-escapes decoded); "" and a path ending in "/" mean
    /// index.html there. No value for a path that leaves the folder or names
    /// a hidden file ("..", ".git", a backslash, a NUL), and for a file that
    /// cannot be read.
    std::optional<File> find(const std::string& path) const;

    /// The part of `target` after "/app/" decoded, or no value when it is
    /// not under /app/ or its %-escapes are broken.
    static std::optional<std::string> pathUnder(const std::string& target);

    /// The Content-Type for a file name, by its extension.
    static const char* contentTypeOf(const std::string& name);

private:
    std::string root;
};

}  // namespace Pellory

#endif
