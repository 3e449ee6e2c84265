// Runs Harbex from this program's folder as a child, for test scripts that
// cannot end a Windows program cleanly themselves: "started" once it runs,
// then on the line "stop" (or the end of the input) the program is asked to
// end as its system asks (SIGTERM; the quit message to its main thread on
// Windows), and "exit <code>" tells how it ended.
//
//   harbex_runner <Harbex command line>
#include <cstdio>
#include <iostream>
#include <string>

#include "testing/child_process.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: harbex_runner <command line>\n");
        return 2;
    }
    TestUtil::ChildProcess harbex("Harbex", argv[1]);
    if (!harbex.started()) {
        std::printf("failed\n");
        return 1;
    }
    std::printf("started\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    const bool asked = harbex.requestEnd();
    const int code = harbex.waitForExit();
    std::printf("exit %d\n", asked ? code : -1);
    std::fflush(stdout);
    if (!asked || code != 0) {
        // What Harbex wrote (a sanitizer's report, say) tells why.
        std::fputs(harbex.debugText("\x01 all of it").c_str(), stderr);
    }
    return asked && code == 0 ? 0 : 1;
}
