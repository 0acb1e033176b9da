#pragma once
// What both search programs do before they search: read the parameter file, find the database,
// read the listed spectra; and the header values their ".out" files share.

#include "tools/common/OutFileText.h"
#include "tools/common/SearchParamsFile.h"
#include "tools/common/SpectrumFiles.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace zar {

class CFolderLock;
struct DatabaseTally;

// A run of a search program: where, on what, with which settings.
struct SearchRunOptions {
    // The results folder as the user knows it: the program works in it as its current folder,
    // where the ".dta" names are.
    QString folder;
    // As on the command line (SearchInputs.h): a path, the program's own name in the folder, or
    // "/dev/fd/N", a descriptor handed over.
    QString listPath;    // empty: every ".dta" file of the folder
    QString paramsPath;  // empty: the program's parameter file in the folder
    // Where the scoring engine's files go; empty: a temporary folder, removed at the end. A
    // given folder is kept.
    QString workFolder;
};

struct SearchRunEvents {
    std::function<void(int file, int percent)> searching;  // file from 1, database percent
    std::function<void(int file, int seconds)> fileDone;
    // A line for the user, told as it comes (what the program does not use of the settings).
    std::function<void(const QString& line)> note;
};

struct SearchRunResult {
    int exitCode = 0;   // ToolExitCode
    QString message;    // why it failed
    QStringList notes;  // spectra that could not be used
    int outFiles = 0;
    QString summary;  // a last line for the user, when the program has one
};

struct SearchSetup {
    QString folder;  // the results folder
    SearchParamsFile params;
    QString fasta;  // the FASTA file searched
    std::vector<ListedSpectrum> spectra;
    QStringList notes;  // listed spectra that cannot be used
    int named = 0;      // the spectra named: those of the list, or the folder's .dta files
};

// Takes the results folder's lock (one search at a time in a folder: a second would overwrite
// its files and remove what it works on) and fills the setup from the program's parameter file
// (the options' paramsPath, else the program's file in the folder), the database and the listed
// spectra (every ".dta" of the folder without a list). On failure returns the exit code
// (ToolExitCode) with a text, else 0. settingsRead, when given, is called once the settings and
// the database are found good and the spectra are about to be read: work of the search's own
// can start beside their reading.
int PrepareSearch(const SearchRunOptions& options, ParamFileType program, CFolderLock& lock,
                  SearchSetup& setup, QString& error,
                  const std::function<void()>& settingsRead = {});

// A run that failed with the exit code (ToolExitCode) and why; notes: the spectra it named.
SearchRunResult SearchFailure(int code, const QString& message, const QStringList& notes = {});
// A run that wrote its files: failed (kToolFailed, saying how many of the `named` spectra were
// not searched and how many were) when its notes name spectra it could not search.
SearchRunResult WithUnsearchedSpectra(SearchRunResult result, int named);

// Header values of every ".out" file of the search (the per-spectrum ones are left out).
OutFileHeader SearchOutHeader(const SearchSetup& setup, const DatabaseTally& tally);

// The date and time of a search as line 6 writes them: "01/15/2026, 10:00 AM".
QString SearchDateText();

// The static modifications of the search as the modifications line writes them, the
// differential ones with them when withDifferential.
QString SearchModificationsLine(const SearchParamsFile& params, bool withDifferential);

// The spectrum's summed intensity.
double TotalIntensity(const CDtaSpectrum& spectrum);

}  // namespace zar
