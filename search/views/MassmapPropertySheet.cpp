/*
 * Massmap search-parameter sheet: it creates its basic and advanced pages and adds them in that
 * order. It then hands the basic page and the advanced page's modification grids to the base
 * sheet, and only then initializes. Overrides supply its messages, its stop message id and its
 * reaction to an invalid database.
 */
#include "search/views/MassmapPropertySheet.h"

#include "search/views/MassmapAdvancedPage.h"
#include "search/views/MassmapBasicPage.h"

#include "document/ZarMessages.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Status.h"

#include <QPushButton>

namespace zar {

CMassmapPropertySheet::CMassmapPropertySheet(const QString& caption, QWidget* owner,
                                             CSearchLauncher* launcher, InvalidParamsPrompt* prompt)
    : CSearchPropertySheet(SearchKind::Massmap, caption, owner, launcher, prompt),
      basic_(new CMassmapBasicPage(this)),
      advanced_(new CMassmapAdvancedPage(this)) {
    AddPage(basic_);
    AddPage(advanced_);
    // The base sheet gets the basic page and the grids before Initialize runs, so initialization
    // has both in hand.
    SetParts(basic_, advanced_->Grids());
    Initialize();
}

void CMassmapPropertySheet::EnableDefaultsButton(bool enable) {
    Button(kDefaultsId)->setEnabled(enable);
}

void CMassmapPropertySheet::EnableStartButton(bool enable) {
    Button(kStartId)->setEnabled(enable);
}

QString CMassmapPropertySheet::NeitherMessage() const {
    return QStringLiteral("Neither the Dta Generation or Dta Search check boxes are active!");
}

void CMassmapPropertySheet::OnInvalidDatabase(const Status& why) {
    // The basic page rereads the indexed database header before the reason is shown.
    basic_->ReadIndexedDatabaseHeader();
    ShowStatus(why);
}

// The message id the base sheet uses when a stop should bring this sheet back.
unsigned CMassmapPropertySheet::StopMessage() const {
    return kMsgMassmapReshowSheet;
}

}  // namespace zar
