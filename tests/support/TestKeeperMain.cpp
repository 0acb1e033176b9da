// zar_test_keeper COMMAND [ARGUMENTS...]: runs a test command that is no test program of the tree
// (a script) as the test programs run themselves: every process it starts ends with it, and it
// is held to ZAR_TEST_TIME_LIMIT seconds when that is given (tests/support/TestWatchdog.h).

#include "tests/support/TestWatchdog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Usage: zar_test_keeper COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    // Named by its command and first argument, without their folders (bash link-check-test.sh).
    std::string name;
    for (int i = 1; i < argc && i < 3; ++i) {
        const char* slash = std::strrchr(argv[i], '/');
        name += (name.empty() ? "" : " ") + std::string(slash ? slash + 1 : argv[i]);
    }
    zartest::KeepEveryProcessOfTheRun(name, zartest::TestTimeLimitSeconds());
    ::execvp(argv[1], argv + 1);
    std::fprintf(stderr, "zar_test_keeper: %s cannot be run: %s\n", argv[1], std::strerror(errno));
    return 127;
}
