// The user's page folder at /app/: its files by name and type, index.html
// for a folder, and nothing outside it or hidden in it.
#include "pellory/page_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class PageFolderTest : public ::testing::Test {
protected:
    // The folder is named after the test's random seed, and it is removed first in case an earlier
    // run left it behind. The tree holds a page, a nested lib folder, a hidden .git folder and a
    // file outside the page.
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("page_folder_test_" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        fs::remove_all(root);
        fs::create_directories(root / "page" / "lib");
        fs::create_directories(root / "page" / ".git");
        write("page/index.html", "<!DOCTYPE html>home");
        write("page/lib/app.js", "export {};");
        write("page/lib/index.html", "lib");
        write("page/.git/config", "secret");
        write("secret.txt", "outside");
    }
    void TearDown() override { fs::remove_all(root); }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(root / name, std::ios::binary) << text;
    }
    std::string page() const { return (root / "page").string(); }

    fs::path root;
};

TEST_F(PageFolderTest, ServesFilesByNameWithTheirType) {
    // The trailing slash checks that the constructor drops it before joining paths.
    const Pellory::PageFolder folder(page() + "/");
    const struct {
        const char* target;
        const char* bytes;
        const char* type;
    } kCases[] = {
        {"/app/", "<!DOCTYPE html>home", "text/html; charset=utf-8"},
        {"/app/index.html?x=1", "<!DOCTYPE html>home", "text/html; charset=utf-8"},
        {"/app/lib/app.js", "export {};", "text/javascript; charset=utf-8"},
        {"/app/lib/", "lib", "text/html; charset=utf-8"},
        {"/app/l%69b/app.js", "export {};", "text/javascript; charset=utf-8"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.target);
        // Each target goes through pathUnder and then find: the query is dropped, a folder target
        // gets its index.html, and an escaped letter is decoded before the lookup.
        const auto path = Pellory::PageFolder::pathUnder(c.target);
        ASSERT_TRUE(path);
        const auto file = folder.find(*path);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->bytes, c.bytes);
        EXPECT_EQ(file->contentType, c.type);
    }
}

TEST_F(PageFolderTest, ServesNothingOutsideTheFolderOrHidden) {
    const Pellory::PageFolder folder(page());
    // Covers dot segments, plain and escaped, a hidden folder, an empty segment from a double
    // slash, an escaped backslash and NUL, a missing file, a folder named without its slash, and
    // broken escapes.
    for (const char* target :
         {"/app/../secret.txt", "/app/%2e%2e/secret.txt", "/app/lib/../../secret.txt",
          "/app/.git/config", "/app/lib//app.js", "/app/..%5csecret.txt", "/app/lib%00/app.js",
          "/app/missing.js", "/app/lib", "/app/%zz", "/app/%2"}) {
        SCOPED_TRACE(target);
        const auto path = Pellory::PageFolder::pathUnder(target);
        // A broken escape yields no path at all; every other target decodes but must not be found.
        if (path) {
            EXPECT_FALSE(folder.find(*path));
        }
    }
    // The prefix must be /app/ with its slash, so neither a name that merely starts with app nor
    // /app itself is under it.
    EXPECT_FALSE(Pellory::PageFolder::pathUnder("/application.js"));
    EXPECT_FALSE(Pellory::PageFolder::pathUnder("/app"));
    // An empty folder name disables the folder, so even index.html is not found.
    EXPECT_FALSE(Pellory::PageFolder("").find("index.html"));
}

TEST(PageFolderTypeTest, KnowsTheTypesOfAPage) {
    // Extension case is ignored, unknown names fall back to the default type, and a dot in a
    // folder name is no extension.
    EXPECT_STREQ(Pellory::PageFolder::contentTypeOf("a.MJS"), "text/javascript; charset=utf-8");
    EXPECT_STREQ(Pellory::PageFolder::contentTypeOf("pic.jpg"), "image/jpeg");
    EXPECT_STREQ(Pellory::PageFolder::contentTypeOf("README"), "application/octet-stream");
    EXPECT_STREQ(Pellory::PageFolder::contentTypeOf("v.1/README"), "application/octet-stream");
}

}  // namespace
