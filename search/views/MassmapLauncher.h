#pragma once
// The peptide-mapping launcher: the Sorvex launcher's twin with the sheet "Peptide Mapping",
// the extraction program dravel_ms and the search program massmap, both always in the peptide
// results folder of the settings as they were when the launcher was made; no queue, no
// MS/MS check.

#include "search/views/SearchLauncherBase.h"

namespace zar {

class CMassmapLauncher : public CSearchLauncherBase {
    Q_OBJECT
  public:
    CMassmapLauncher(QWidget* owner, QObject* dtaListWindow);

  protected:
    CSearchPropertySheet* MakeSheet(InvalidParamsPrompt* prompt) override;
    // Tells how many spectra matched a protein, and what to change when almost none did.
    QString SearchEndedWell(const QString& output, QStringList& status) override;
};

}  // namespace zar
