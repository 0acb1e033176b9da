// sorvex27: searches the ".dta" spectra of a list with Comet and writes one ".out" file per
// spectrum beside it, with the settings of "sorvex.params".

#include "tools/sorvex/SorvexSearch.h"

#include "tools/common/SearchProgram.h"

#include "document/ZarMessages.h"

// main hands RunSearchProgram the program's name, the progress key, the usage text, the search to
// run and the variable naming Comet's work folder, and returns what it returns as the exit code.
int main(int argc, char* argv[]) {
    // The usage text is where the command-line contract is spelled out here: the -R and -P forms,
    // the ZAR_COMET_WORK_DIR rules and the exit codes 0 to 7. It must be kept in step with what
    // the search and RunSearchProgram do.
    static constexpr const char* kUsage =
        "Usage: sorvex27 [-R<list file>] [-P<parameter file>]\n"
        "Searches the .dta spectra named in the list file (one name a line, each the name of a\n"
        "file of the working folder, without a folder; without -R every .dta file of the working\n"
        "folder) with Comet (the Debian program comet-ms) and writes base.first.last.charge.out\n"
        "beside each .dta file.\n"
        "The settings come from sorvex.params in the working folder, or from the file of -P.\n"
        "-R/dev/fd/N, -P/dev/fd/N: the file open on descriptor N, read from its start.\n"
        "In a folder others can write, sorvex.params (and SorvexList given so) is refused when\n"
        "another user's, or reached through a link another could have put there; name it with\n"
        "its path (-P./sorvex.params) to take it.\n"
        "ZAR_COMET_WORK_DIR=<folder> keeps Comet's input and output: each run makes a folder of\n"
        "its own in it (comet-XXXXXX, named in its notes) and leaves the rest of it alone; a\n"
        "relative name is taken from the working folder, and what of it does not exist is made.\n"
        "Started by the program, it reports which file it searches and how far it has gone.\n"
        "Exit codes: 0 done, 1 some files could not be searched or written, 2 bad command line,\n"
        "3 parameter file, 4 database, 5 Comet missing or failed, 6 no spectra to search,\n"
        "7 stopped (SIGTERM) before the search was done.\n";
    // The braced list is an aggregate whose field order is fixed by RunSearchProgram's options
    // type; kCometWorkVariable is the launcher's scratch variable, kSearchScratchVariable.
    return zar::RunSearchProgram(argc, argv,
                                 {"sorvex27", zar::kRegSorvexProgress, kUsage, zar::RunSorvexSearch,
                                  zar::kCometWorkVariable});
}
