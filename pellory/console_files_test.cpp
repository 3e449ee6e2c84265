// The console's files and the client library are served byte for byte as they are in the source
// tree, each under its own path and type, and nothing else is.
#include "pellory/console_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

/// A file of pellory/ ("console/index.html").
std::string sourceFile(const std::string& name) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream file(std::string(PELLORY_SOURCE_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(ConsoleFilesTest, ServesEachFileWholeUnderItsPath) {
    const struct {
        const char* target;
        const char* file;
        const char* type;
    } kCases[] = {
        {"/", "console/index.html", "text/html; charset=utf-8"},
        {"/?reload=1", "console/index.html", "text/html; charset=utf-8"},
        {"/console.js", "console/console.js", "text/javascript; charset=utf-8"},
        {"/console.css", "console/console.css", "text/css; charset=utf-8"},
        {"/favicon.svg", "console/favicon.svg", "image/svg+xml"},
        {"/client/pellory-client.js", "client/pellory-client.js", "text/javascript; charset=utf-8"},
        {"/client/pellory-client.d.ts", "client/pellory-client.d.ts", "application/typescript"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.target);
        const Pellory::EmbeddedFile* found = Pellory::findConsoleFile(c.target);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(std::string(found->contentType), c.type);
        const std::string expected = sourceFile(c.file);
        // An empty expectation means the source file was not read, and the byte comparison below
        // would then prove nothing.
        ASSERT_FALSE(expected.empty());
        // The embedded bytes are compared with the file at full length, not as a C string, so
        // embedded zero bytes count too.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(found->bytes), found->size), expected);
    }
}

TEST(ConsoleFilesTest, NothingElseIsServed) {
    // Each target is close to a served one but differs by an empty path, case, a trailing slash, a
    // dot segment, a missing leading slash, another route or a directory, and none of them may
    // match.
    for (const char* target :
         {"", "/index.html", "/console.js/", "/CONSOLE.JS", "/../console.js", "/ws", "/health",
          "console.js", "/client/", "/client/package.json", "/pellory-client.js"}) {
        EXPECT_EQ(Pellory::findConsoleFile(target), nullptr) << target;
    }
}

}  // namespace
