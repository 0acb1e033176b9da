#include "search/views/MassmapLauncher.h"

#include "search/views/MassmapPropertySheet.h"

#include "document/Settings.h"
#include "document/ZarMessages.h"
#include "platform/core/Paths.h"
#include "search/MassmapMatches.h"
#include "search/ProgramNotes.h"

namespace zar {

namespace {

CSearchLauncherBase::Traits MassmapTraits(const QString& resultsDirectory) {
    CSearchLauncherBase::Traits t;
    t.searchName = "Massmap";
    t.caption = QStringLiteral("Peptide Mapping");
    t.extractionProgram = GetDravelMSProgram();
    // The .dta folder is fixed when the launcher is made.
    t.extractionOptions = SplitOptionText(GetDravelMSOptions());
    t.extractionOptions << QStringLiteral("-D") + PortablePath(resultsDirectory);
    t.searchProgram = GetMassmapProgram();
    t.searchOptions = SplitOptionText(GetMassmapOptions());
    t.listName = "MassmapList";
    t.reshowMessage = kMsgMassmapReshowSheet;
    t.endMessage = kMsgMassmapLauncherEnded;
    t.checkMsMs = false;
    t.precursorMassRange = false;
    return t;
}

}  // namespace

CMassmapLauncher::CMassmapLauncher(QWidget* owner, QObject* dtaListWindow)
    : CSearchLauncherBase(MassmapTraits(GetPeptideResultsDirectory()), GetPeptideResultsDirectory(),
                          owner, dtaListWindow) {}

QString CMassmapLauncher::SearchEndedWell(const QString& output, QStringList& status) {
    // The settings the program did not use are named with what it found.
    status << ReadProgramNotes(output, "massmap");
    int matched = 0;
    int spectra = 0;
    if (!ReadMassmapMatchLine(output, matched, spectra)) return {};
    const QString counted = QStringLiteral("Peptide mapping: %1 of %2 spectra matched a protein.")
                                .arg(matched)
                                .arg(spectra);
    status << counted;
    if (!AlmostNoneMatched(matched, spectra) || !Sheet()) return {};
    return counted + QStringLiteral("\n\n") + FewMatchesAdvice(Sheet()->Model());
}

CSearchPropertySheet* CMassmapLauncher::MakeSheet(InvalidParamsPrompt* prompt) {
    return new CMassmapPropertySheet(LauncherTraits().caption, Owner(), this, prompt);
}

}  // namespace zar
