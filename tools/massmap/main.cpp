// massmap: matches the MS spectra of a list against the digest of the database's proteins and
// writes one peptide-mapping ".out" file per spectrum beside it, with the settings of
// "massmap.params".

#include "tools/massmap/MassmapSearch.h"

#include "tools/common/SearchProgram.h"

#include "document/ZarMessages.h"

// The whole program is this one call: RunSearchProgram receives the command line together with the
// program's name, its progress message, this usage text and the search function, and whatever it
// returns becomes the process's exit code. The usage text is static so that it stays valid for as
// long as that call runs.
int main(int argc, char* argv[]) {
    static constexpr const char* kUsage =
        "Usage: massmap [-R<list file>] [-P<parameter file>]\n"
        "Matches the MS spectra (.dta files) named in the list file (one name a line, each the\n"
        "name of a file of the working folder, without a folder; without -R every .dta file of\n"
        "the working folder) against the digest of every protein of the database and writes\n"
        "base.first.last.charge.out beside each .dta file: the proteins whose peptides explain\n"
        "more of the spectrum's ions than a random protein of their digest size would, the\n"
        "least likely by chance first.\n"
        "The settings come from massmap.params in the working folder, or from the file of -P.\n"
        "-R/dev/fd/N, -P/dev/fd/N: the file open on descriptor N, read from its start.\n"
        "In a folder others can write, massmap.params (and MassmapList given so) is refused\n"
        "when another user's, or reached through a link another could have put there; name it\n"
        "with its path (-P./massmap.params) to take it.\n"
        "Exit codes: 0 done, 1 some files could not be searched or written, 2 bad command line,\n"
        "3 parameter file, 4 database, 6 no spectra to search, 7 stopped (SIGTERM).\n";
    // RunMassmapSearch is the function that does the work: it reads massmap.params, digests every
    // protein of the database once and writes one .out file per listed spectrum. Changes to
    // matching or scoring belong there, not here.
    return zar::RunSearchProgram(
        argc, argv, {"massmap", zar::kRegMassmapProgress, kUsage, zar::RunMassmapSearch, nullptr});
}
