// "OpenPath": the system file browser opened on a local file.
#include <string>

#include "video_display/multi_node_video_display.h"
#include "video_display/shell.h"

namespace Tamsel {

namespace {
constexpr int kShowNormal = 1;

/// Whether `path` begins with a URL scheme ("https:", "file:", "mailto:"):
/// letters, then letters, digits, '+', '-' or '.', then ':'. A drive letter
/// ("C:") is one letter and no scheme.
bool hasScheme(const char* path) {
    while (*path == ' ' || *path == '\t') ++path;  // the shell skips them too
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(*path)) return false;
    const char* at = path + 1;
    while (letter(*at) || (*at >= '0' && *at <= '9') || *at == '+' || *at == '-' || *at == '.') {
        ++at;
    }
    return *at == ':' && at - path > 1;
}

}  // namespace

bool CMultiNodeVideoDisplay::OpenPath(const char* path) {
    if (!path) return false;
    // Local files only: the shell would open a URL in whatever program
    // handles it, so a web page could make the desktop fetch any site or
    // reach any network resource.
    if (hasScheme(path)) return false;
    // The path is passed on byte for byte: no quoting, no conversion.
    const std::string parameters = std::string("/select, ") + path;
    return Platform::executeShell("open", "Explorer.exe", parameters.c_str(), kShowNormal);
}

}  // namespace Tamsel
