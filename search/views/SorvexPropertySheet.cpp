/*
 * Assembles the Sorvex sheet from its four pages and answers the base sheet's hooks for Sorvex:
 * the results-folder check before saving, the message when neither step is chosen, the reaction to
 * a rejected database, starting the queue program, the stop message and the option summary.
 */
#include "search/views/SorvexPropertySheet.h"

#include "search/views/ModificationGrids.h"
#include "search/views/SorvexGeneralPage.h"
#include "search/views/SorvexModificationPage.h"
#include "search/views/SorvexParameterPage.h"
#include "search/views/SorvexQueuePage.h"

#include "document/Settings.h"
#include "document/ZarMessages.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Status.h"
#include "search/SorvexQueueClient.h"

#include <QFileInfo>

namespace zar {

CSorvexPropertySheet::CSorvexPropertySheet(const QString& caption, QWidget* owner,
                                           CSearchLauncher* launcher, InvalidParamsPrompt* prompt)
    : CSearchPropertySheet(SearchKind::Sorvex, caption, owner, launcher, prompt),
      general_(new CSorvexGeneralPage(this)),
      parameter_(new CSorvexParameterPage(this)),
      modification_(new CSorvexModificationPage(this)),
      queue_(new CSorvexQueuePage(this)) {
    AddPage(general_);
    AddPage(parameter_);
    AddPage(modification_);
    AddPage(queue_);
    SetParts(general_, modification_->Grids());
    Initialize();
}

bool CSorvexPropertySheet::CheckBeforeSave() {
    // The results folder is the only thing checked here, so a failure is reported as the params
    // file not being creatable.
    if (GeneralPage()->CheckResultsDirectory()) return true;
    ZarMessageBox(QStringLiteral("Unable to create the sorvex.params file!"), MB_OK);
    return false;
}

QString CSorvexPropertySheet::NeitherMessage() const {
    return QStringLiteral("Neither the Dta Generation or Dta Search check boxes are active");
}

void CSorvexPropertySheet::OnInvalidDatabase(const Status& why) {
    // The rejected name is cleared first so the refreshed page and the header read no longer show
    // it; the reason is shown last.
    Model().basic.databaseName.clear();
    GeneralPage()->Refresh();
    GeneralPage()->ReadIndexedDatabaseHeader();
    ShowStatus(why);
}

void CSorvexPropertySheet::StartQueueProgram() {
    // A direct run starts nothing; a queue program that fails to start is reported in a message
    // box and the method simply returns.
    if (!IsQueueSelected()) return;
    QString failure;
    if (!StartSorvexQueueProgram(&failure)) ZarMessageBox(failure, MB_OK);
}

unsigned CSorvexPropertySheet::StopMessage() const {
    return kMsgSorvexReshowSheet;
}

void CSorvexPropertySheet::WriteOptionSummary() {
    const Status status = Model().WriteOptionSummary();
    ShowStatus(status);
}

}  // namespace zar
