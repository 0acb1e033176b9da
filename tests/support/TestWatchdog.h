#pragma once
// The time limit of a test program, held from inside: shortly before the limit the test command
// gives, the program prints what it was doing and the stack of each of its threads, and ends with
// a failure, so that a hung test is found by name and place instead of being killed without a
// word.

#include <functional>
#include <string>

namespace zartest {

// The exit status of a program ended by its watchdog.
constexpr int kWatchdogExitCode = 124;

// The limit the test command gives every test program, in seconds (ZAR_TEST_TIME_LIMIT, which
// the tests' CMake sets beside CTest's TIMEOUT); 0 when none is given.
int TestTimeLimitSeconds();

// How long before the limit the watchdog speaks: long enough to print every stack before the
// test command kills the program (a tenth of the limit, at most 30 s).
double WatchdogLeadSeconds(int limitSeconds);

// Starts the watchdog of this process (once; later calls do nothing): `afterSeconds` from now it
// prints to the standard error `name`, what `describe` says (the test that runs), and the stack
// of every thread of the process, then ends the process with kWatchdogExitCode. `describe` runs
// on the watchdog's thread.
void StartWatchdog(const std::string& name, double afterSeconds,
                   std::function<std::string()> describe);

// Every thread's stack of this process as text, one frame a line, each thread under its id and
// name; a thread that does not answer within a few seconds (one that blocks the signal that asks
// it) is named without its stack.
std::string EveryThreadsStack();

// Whether the stacks name the program's own functions with their files and lines: the
// sanitizers' symbolizer does (the test build); without it they name what the dynamic linker
// knows, and the program's own frames by module and offset (for addr2line).
bool StacksNameTheProgramsFunctions();

}  // namespace zartest
