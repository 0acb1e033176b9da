#pragma once
// The time limit of a test program, held from inside: shortly before the limit the test command
// gives, the program prints what it was doing and the stack of each of its threads, and ends with
// a failure, so that a hung test is found by name and place instead of being killed without a
// word. Every process the program started ends with it.

#include <functional>
#include <string>

namespace zartest {

// The exit status of a program ended by its watchdog.
constexpr int kWatchdogExitCode = 124;

// The limit the test command gives every test program, in seconds (ZAR_TEST_TIME_LIMIT, which
// the tests' CMake sets beside CTest's TIMEOUT); 0 when none is given.
int TestTimeLimitSeconds();

// How long before the limit the watchdog speaks: long enough to print every stack before the
// test command kills the program (a tenth of the limit, at most 30 s; at least 5 s, or half a
// limit shorter than 10 s).
double WatchdogLeadSeconds(int limitSeconds);

// Keeps every process the program starts from now on: this process stays as their keeper and the
// program goes on in a child of it, where this function returns (call it first in main, before
// any thread starts). The keeper adopts every process of the run whose parent ends before it (it
// is their subreaper) and reaps it, as the system would, and hands the run the signals that end a
// program. Once the run has ended, however it ended (its watchdog's end at the time limit too),
// the keeper kills every process of it still living, names them, and exits as the run did. A run
// that has not ended shortly before `limitSeconds` (0: no limit; its watchdog could not end it) is
// killed with everything it started, and the keeper exits with kWatchdogExitCode. Where a process
// cannot be made (or a subreaper), the program goes on alone, unkept, and says so.
void KeepEveryProcessOfTheRun(const std::string& name, int limitSeconds);

// Starts the watchdog of this process (once; later calls do nothing): `afterSeconds` from now it
// prints to the standard error `name`, what `describe` says (the test that runs), and the stack
// of every thread of the process, then ends the process with kWatchdogExitCode. `describe` runs
// on the watchdog's thread. No thread goes on from where its stack was taken: each waits there
// until the process ends, so that the request for its stack changes nothing a test does (a wait
// it stood in never ends early), and the stacks are made into text by a process forked for it,
// so that a lock a stopped thread holds stops nothing.
void StartWatchdog(const std::string& name, double afterSeconds,
                   std::function<std::string()> describe);

// A wait of `milliseconds`, cut so that it ends before the watchdog speaks, with time left for
// the test to fail by itself and say why (the watchdog's lead once more): a test's own waits end
// first, with their own message. As given where no watchdog runs.
int WaitWithinTheTimeLimit(int milliseconds);

// Every thread's stack of this process as text, one frame a line, each thread under its id and
// name; a thread that does not answer within a few seconds (one that blocks the signal that asks
// it) is named without its stack. Each thread asked goes on at once where it stood; a wait it
// stood in that the system does not resume after a signal's handler (poll, select) ends early
// with EINTR: call it only where the waits that may be interrupted retry (the watchdog's own
// request, at the end, lets no thread go on).
std::string EveryThreadsStack();

// Whether the stacks name the program's own functions with their files and lines: the
// sanitizers' symbolizer does (the test build); without it they name what the dynamic linker
// knows, and the program's own frames by module and offset (for addr2line).
bool StacksNameTheProgramsFunctions();

}  // namespace zartest
