/*
 * Maps a request target under /app/ to a file in a folder. pathUnder strips the query and the
 * prefix and decodes %-escapes; find then takes that decoded path. find rejects any segment that
 * is empty, starts with a dot, or holds a backslash, colon or NUL, and reads the file whole up to
 * kMaxFileBytes. contentTypeOf picks the file's type by its extension.
 */
#include "pellory/page_folder.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace Pellory {

namespace {

// Gives the value of one hex digit in either case, or -1 for any other character.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// Each segment between slashes must be a plain name: no "", ".", "..",
/// nothing hidden, no separator of another system, no NUL.
bool isPlainPath(const std::string& path) {
    std::string::size_type start = 0;
    while (start < path.size()) {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string segment = path.substr(start, end - start);
        if (segment.empty() || segment[0] == '.') return false;
        // The three-argument string keeps the NUL as a character to search for; a plain literal
        // would end before it.
        if (segment.find_first_of(std::string("\\:\0", 3)) != std::string::npos) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

// Trailing slashes and backslashes are dropped so that find joins with exactly one slash. A root
// of one character is kept, so "/" stays "/".
PageFolder::PageFolder(std::string folder) : root(std::move(folder)) {
    while (root.size() > 1 && (root.back() == '/' || root.back() == '\\')) root.pop_back();
}

std::optional<std::string> PageFolder::pathUnder(const std::string& target) {
    static const std::string kPrefix = "/app/";
    // Without a query, find('?') is npos and substr keeps the whole target.
    const std::string path = target.substr(0, target.find('?'));
    if (path.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
    std::string decoded;
    for (std::size_t i = kPrefix.size(); i < path.size(); ++i) {
        if (path[i] != '%') {
            decoded += path[i];
            continue;
        }
        // A % needs two more characters: with "%2" at the end, i + 2 equals the size and the path
        // is refused.
        if (i + 2 >= path.size()) return std::nullopt;
        const int high = hexValue(path[i + 1]);
        const int low = hexValue(path[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

std::optional<PageFolder::File> PageFolder::find(const std::string& path) const {
    if (!enabled()) return std::nullopt;
    std::string relative = path;
    // An empty path, or one ending in a slash, names index.html there; for example "lib/" becomes
    // "lib/index.html".
    if (relative.empty() || relative.back() == '/') relative += "index.html";
    if (!isPlainPath(relative)) return std::nullopt;
    const std::string name = root + "/" + relative;
    std::error_code error;
    // The error-code form reports false instead of throwing, and it also refuses folders, so "lib"
    // without a slash is not served.
    if (!std::filesystem::is_regular_file(name, error)) return std::nullopt;
    std::ifstream file(name, std::ios::binary);
    if (!file) return std::nullopt;
    File found{contentTypeOf(relative), std::string()};
    char block[64 * 1024];
    // The loop also takes the last partial block, which fails read but has a gcount above zero.
    // The size is checked after each block, so an oversized file is refused before it is read
    // whole.
    while (file.read(block, sizeof block) || file.gcount() > 0) {
        found.bytes.append(block, static_cast<std::size_t>(file.gcount()));
        if (found.bytes.size() > kMaxFileBytes) return std::nullopt;
    }
    // bad() marks a read error; the eof and fail that end a normal read do not refuse the file.
    if (file.bad()) return std::nullopt;
    return found;
}

const char* PageFolder::contentTypeOf(const std::string& name) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".ico", "image/x-icon"},
        {".webp", "image/webp"},
        {".txt", "text/plain; charset=utf-8"},
        {".map", "application/json"},
        {".wasm", "application/wasm"},
    };
    // Searching for the last dot or slash keeps a dot in a folder name from counting as an
    // extension: in "v.1/README" the slash comes last, so the default type applies.
    const std::string::size_type dot = name.find_last_of("./");
    if (dot != std::string::npos && name[dot] == '.') {
        std::string extension = name.substr(dot);
        for (char& c : extension) {
            // Extensions compare in lower case, so .MJS matches .mjs.
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        for (const auto& type : kTypes) {
            if (extension == type.first) return type.second;
        }
    }
    return "application/octet-stream";
}

}  // namespace Pellory
