/*
 * Peptide-mapping launcher: it turns the match counts in a finished search's output into a status
 * line and adds advice when almost no spectra matched. It also makes the Massmap sheet when the
 * base launcher asks for one.
 */
#include "search/views/MassmapLauncher.h"

#include "search/views/MassmapPropertySheet.h"

#include "search/MassmapMatches.h"

namespace zar {

CMassmapLauncher::CMassmapLauncher(QWidget* owner, QObject* dtaListWindow)
    : CSearchLauncherBase(SearchKind::Massmap, owner, dtaListWindow) {}

QString CMassmapLauncher::SearchEndedWell(const QString& output, QStringList& status) {
    int matched = 0;
    int spectra = 0;
    // When the output holds no readable match line, the result is empty and no status line is
    // added.
    if (!ReadMassmapMatchLine(output, matched, spectra)) return {};
    const QString counted = QStringLiteral("Peptide mapping: %1 of %2 spectra matched a protein.")
                                .arg(matched)
                                .arg(spectra);
    status << counted;
    // The advice is built from the sheet's model. With enough matches, or with no sheet, only the
    // status line is given.
    if (!AlmostNoneMatched(matched, spectra) || !Sheet()) return {};
    return counted + QStringLiteral("\n\n") + FewMatchesAdvice(Sheet()->Model());
}

CSearchPropertySheet* CMassmapLauncher::MakeSheet(InvalidParamsPrompt* prompt) {
    // The sheet is captioned from the launcher traits and is given this launcher and the prompt.
    return new CMassmapPropertySheet(LauncherTraits().caption, Owner(), this, prompt);
}

}  // namespace zar
