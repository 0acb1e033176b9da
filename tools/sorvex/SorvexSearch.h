#pragma once
// One run of the search program: the ".dta" spectra of a list are gathered into one MGF file,
// our parameters are translated into Comet's, Comet scores every spectrum in one run, and each
// spectrum gets its ".out" file beside its ".dta" file, with Comet's hits in the layout the
// result readers read.
//
// Progress (CCometProgress): the share of the search done, as Comet's passes and what is left
// after them tell it, is spread over the files in list order, and the last files are reported as
// their .out files are written, so that "file k of n", the seconds per file and the time left
// follow the work.

#include "tools/common/SearchSetup.h"

#include "search/SearchScratch.h"

namespace zar {

SearchRunResult RunSorvexSearch(const SearchRunOptions& options,
                                const SearchRunEvents& events = {});

inline constexpr const char* kSorvexParamsName = "sorvex.params";
// Names a folder where Comet's input and output are kept (the launcher's scratch folder, or one
// of the user's): each run makes a folder of its own in it, named after this pattern, and keeps
// it.
inline constexpr const char* kCometWorkVariable = kSearchScratchVariable;
inline constexpr const char* kCometRunFolderPattern = "comet-XXXXXX";
// The .out files are written on several threads, a block of this many files at a time; a block
// is reported done as it starts.
inline constexpr int kSorvexOutBlock = 128;

}  // namespace zar
