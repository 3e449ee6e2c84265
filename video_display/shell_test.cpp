// The display's shell call. On POSIX the opener is the recording shell, found
// first in PATH, so that no test ever starts the real file browser; Windows
// tests check only what the real shell answers for a program it cannot find.
#include "video_display/shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulated_host/library.h"
#include "testing/process_environment.h"
#include "testing/recording_shell.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#endif

namespace {

using Tamsel::Platform::executeShell;

#if defined(_WIN32)

TEST(ExecuteShellTest, ProgramTheShellCannotFindIsAFailure) {
    EXPECT_FALSE(
        executeShell("open", "C:\\no such folder\\no_such_opener.exe", "/select, C:\\a.jpg", 1));
}

#else

TEST(ExecuteShellTest, FileBrowserRequestOpensTheFolderWithTheOpener) {
    TestUtil::RecordingShell shell;
    EXPECT_TRUE(executeShell("open", "Explorer.exe", "/select, C:\\My  Pictures\\a b.jpg", 1));
    EXPECT_EQ(shell.opened(), std::vector<std::string>{"C:\\My  Pictures"});
}

TEST(ExecuteShellTest, OpenerThatCannotRunOrFailsIsAFailure) {
    for (const std::string& opener :
         {SimulatedHost::programFolder() + "/no_such_opener", std::string("/bin/false")}) {
        TestUtil::RecordingShell shell(opener);
        EXPECT_FALSE(executeShell("open", "Explorer.exe", "/select, C:\\a.jpg", 1)) << opener;
        EXPECT_TRUE(shell.opened().empty());
    }
}

TEST(ExecuteShellTest, OpenerGetsNoDescriptorBeyondTheStandardStreams) {
    // A descriptor the host left open across exec.
    const int leaked = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    const std::string script = TestUtil::createTemporaryFile() + ".sh";
    {
        std::ofstream text(script);
        text << "#!/bin/sh\n[ -e /proc/$$/fd/" << leaked << " ] && exit 3\nexit 0\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    {
        TestUtil::RecordingShell shell(script);
        EXPECT_TRUE(executeShell("open", "Explorer.exe", "/select, /srv/a.jpg", 1));
    }
    close(leaked);
    std::filesystem::remove(script);
}

TEST(ExecuteShellTest, HostIgnoringChildSignalsStillHearsOfAStartedOpener) {
    TestUtil::RecordingShell shell;
    const auto previous = std::signal(SIGCHLD, SIG_IGN);
    const bool opened = executeShell("open", "Explorer.exe", "/select, /srv/a.jpg", 1);
    std::signal(SIGCHLD, previous);
    EXPECT_TRUE(opened);
    EXPECT_EQ(shell.opened(), std::vector<std::string>{"/srv"});
}

#endif

}  // namespace
