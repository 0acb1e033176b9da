#pragma once
// The keeper of one search program. It becomes the subreaper of its descendants, starts the
// program in a process group of its own and reports on a socket pair to the window
// (document/ReaperChannel.h). Every process the program starts stays below the keeper whatever
// it does (leaves the group, drops its environment, closes its descriptors, forks twice): an
// orphan comes to the keeper, not to init. The keeper signals only its own descendants: a child
// of its own by its process id (no one else can reap it, so the id cannot pass to another
// process), a deeper one through a descriptor of that process (pidfd) once the process table
// shows it below the keeper. A stop asks every process of the run to end, kills what is left
// after the grace time (a descendant the keeper cannot hold is killed once its parent has gone
// and it has become the keeper's own child), and says the run is gone only when the keeper has
// no child left. When the window goes (its end of the channel closes) the keeper stops the run.
// While the run lives it looks at what runs below it every second and tells the window when that
// has changed, so that a keeper that is killed leaves the window knowing what it left. Whatever
// descriptor limit it starts with, it keeps its channel, or says on it why it cannot run.

#include <sys/types.h>

#include <string>
#include <vector>

namespace zar {

// A process of the process table.
struct TableProcess {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    unsigned long long start = 0;  // clock ticks after boot: with the id, the process itself
    bool living = false;           // not a zombie
};

// The processes of /proc; one that ends meanwhile is left out.
std::vector<TableProcess> ReadProcessTable();
// The descendants of root in table, parents before their children.
std::vector<TableProcess> DescendantsOf(pid_t root, const std::vector<TableProcess>& table);
// A process's command line for a report ("sh -c ..."); empty when it cannot be read.
std::string ProcessCommandLine(pid_t pid);

// argv: the program's name, the descriptor of the keeper's end of the channel, the program (a
// full path) and its arguments. The exit code: 0 once the run is gone, 2 for a bad command line,
// 3 when the program could not be run.
int RunSearchReaper(int argc, char** argv);

}  // namespace zar
