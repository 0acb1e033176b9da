/*
 * Lets the user choose the folders of a multiple-results set in a modal dialog with a one-column
 * grid of kRows editable cells. OnInitDialog sets up the grid once and fills it from the
 * document's set with LoadList. OnOK writes the non-empty cells back into that set's list,
 * skipping repeats, and closes the dialog. The column width follows the grid's viewport through
 * eventFilter and FitColumn.
 */
#include "resultviews/views/SelectResultsDlg.h"

#include "document/MultiConsensusResults.h"
#include "document/hub/ZarDoc.h"
#include "frame/ProgramHelp.h"
#include "frame/TableFit.h"
#include "frame/grids/BitmapButtonEdit.h"
#include "resultviews/views/SelectResultsGrid.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zar {

CSelectResultsDlg::CSelectResultsDlg(QWidget* parent) : CDialogBase(kTemplateId, parent) {
    setWindowTitle(QStringLiteral("Select Results"));
    auto* layout = new QVBoxLayout(this);
    grid_ = new CSelectResultsGrid(this);
    grid_->setObjectName(QStringLiteral("ConsensusFileGrid"));
    // The grid's minimum height holds all 12 rows of 17 pixels plus 30 pixels, i.e. 234 pixels.
    grid_->setMinimumSize(160, kRows * kRowHeight + 30);
    AddControl(kGridId, grid_);
    layout->addWidget(grid_);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    close_ = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    AddControl(1, ok_);
    AddControl(2, close_);
    AddControl(9, help);
    // OK goes through OnOK, which closes the dialog only when there is a set to fill; Close
    // rejects at once.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &CSelectResultsDlg::OnHelp);
    layout->addWidget(buttons);
    folderCell_ = new CBitmapButtonEdit(grid_);
    grid_->viewport()->installEventFilter(this);
    resize(420, 330);
}

// Grid setup and the first fill happen only once; later calls only refit the column.
bool CSelectResultsDlg::OnInitDialog() {
    if (!initialised_) {
        grid_->SetRowCount(kRows);
        grid_->SetColCount(1);
        grid_->setItemDelegateForColumn(0, folderCell_);
        grid_->SetValueRange(0, 1, QStringLiteral("TurboSORVEX Results"));
        grid_->SetColWidth(1, kColumnWidth);
        grid_->SetRowHeight(kRowHeight);
        grid_->SetStyleRange(
            CGXRange::cells(1, 1, kRows, 1),
            CGXStyle().setControl(GridControl::BrowseEdit).setValueType(GridValueType::Text));
        for (int r = 1; r <= kRows; ++r) grid_->SetValueRange(r, 1, QString());
        initialised_ = true;
        LoadList();
    }
    FitColumn();
    return true;
}

void CSelectResultsDlg::LoadList() {
    CZarDoc* doc = CZarDoc::GetDoc();
    const CMultiConsensusResults* set = doc ? doc->GetMultiConsensusResults() : nullptr;
    // Every row is cleared first, so rows past the set's list show empty; list entries beyond the
    // grid's rows are not shown.
    for (int r = 1; r <= grid_->GetRowCount(); ++r) grid_->SetValueRange(r, 1, QString());
    if (set) {
        const auto& list = set->GetResultList();
        const int shown = std::min(static_cast<int>(list.size()), grid_->GetRowCount());
        for (int i = 0; i < shown; ++i)
            grid_->SetValueRange(i + 1, 1, list[static_cast<size_t>(i)].resultsDirectory);
    }
    grid_->Redraw();
}

void CSelectResultsDlg::OnOK() {
    CZarDoc* doc = CZarDoc::GetDoc();
    CMultiConsensusResults* set = doc ? doc->GetMultiConsensusResults() : nullptr;
    if (!set) return;  // nothing to fill: the dialog stays open
    // A folder still being typed counts: leaving the cell stores it.
    grid_->setCurrentIndex(QModelIndex());
    set->ClearResultList();
    std::vector<ResultsListEntry>& list = set->GetResultList();
    // Cells are taken in row order, and empty and repeated folders are skipped; rows "A", "", "B",
    // "A" give the list A, B.
    for (int r = 1; r <= grid_->GetRowCount(); ++r) {
        const QString folder = grid_->GetValueRowCol(r, 1);
        if (folder.isEmpty()) continue;
        const bool listed = std::any_of(list.begin(), list.end(), [&](const ResultsListEntry& e) {
            return e.resultsDirectory == folder;
        });
        // A new entry has an empty first field and the folder as its results directory.
        if (!listed) list.push_back({QString(), folder});
    }
    QDialog::accept();
}

void CSelectResultsDlg::OnHelp() {
    ShowContextHelp(this, kTemplateId);
}

bool CSelectResultsDlg::eventFilter(QObject* watched, QEvent* event) {
    // The column follows the grid's visible width, known only once the grid is laid out.
    if (watched == grid_->viewport() && event->type() == QEvent::Resize) FitColumn();
    return CDialogBase::eventFilter(watched, event);
}

void CSelectResultsDlg::FitColumn() {
    // Before OnInitDialog has set up the grid there is no column to fit.
    if (!initialised_) return;
    SpreadSpareWidth(*grid_, {{1, kColumnWidth}});
}

}  // namespace zar
