/*
 * A filter page for the summary, consensus or Massmap results. Mode radios choose no filter, row
 * limits, a single threshold, multiple thresholds, a check grid of selected dta files, or a
 * chromatographic display. The settings live in public fields: LoadControls writes them into the
 * controls and StoreControls reads them back, so each setter changes a field and then reloads. The
 * page's set decides which radios exist and which threshold kinds keep their own remembered value.
 * StoreStep copies the grid's checks into the hits' shown flags.
 */
#include "resultviews/views/SummaryFilterPage.h"

#include "document/MassmapResults.h"
#include "document/MultiConsensusResults.h"
#include "document/SorvexResults.h"
#include "document/hub/ZarDoc.h"
#include "platform/core/Numbers.h"
#include "platform/grid/GridWnd.h"
#include "resultviews/SummaryFilter.h"
#include "resultviews/views/FilterGrid.h"
#include "resultviews/views/PageRadios.h"
#include "resultviews/views/ResultsStatusDlg.h"
#include "resultviews/views/RunNote.h"

#include <QButtonGroup>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace zar {
namespace {

// Upper bound and decimal places of the single-threshold edit for one kind.
struct KindRange {
    double max;
    int decimals;
};

// Range of the single-threshold edit by kind 1 to 6 (the minimum is always 0); any other kind
// has the default range.
KindRange RangeOfKind(int kind, ResultsPageSet set) {
    // Indexed by kind - 1. For a summary, kind 2 (Delta Cn) runs 0 to 10 with 3 decimals; for
    // Massmap, kind 3 (Sp) runs 0 to 1000 with 1 decimal.
    static constexpr KindRange kSummaryRanges[] = {{100.0, 1},  {10.0, 3},  {10000.0, 1},
                                                   {1000.0, 1}, {100.0, 0}, {10000.0, 1}};
    static constexpr KindRange kMassmapRanges[] = {{100.0, 0}, {100.0, 0}, {1000.0, 1},
                                                   {100.0, 0}, {100.0, 0}, {10000.0, 1}};
    if (kind < 1 || kind > 6) return {100.0, 0};
    const KindRange* ranges = set == ResultsPageSet::Massmap ? kMassmapRanges : kSummaryRanges;
    return ranges[kind - 1];
}

// Number edits without arrow buttons, always starting at 0.
QDoubleSpinBox* DoubleEdit(double max, int decimals, QWidget* parent) {
    auto* edit = new QDoubleSpinBox(parent);
    edit->setRange(0.0, max);
    edit->setDecimals(decimals);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return edit;
}

QSpinBox* IntEdit(int max, QWidget* parent) {
    auto* edit = new QSpinBox(parent);
    edit->setRange(0, max);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return edit;
}

// The Sorvex set behind the summary counts; null without a document.
CSorvexResults* DocumentSet() {
    CZarDoc* doc = CZarDoc::GetDoc();
    return doc ? doc->GetSorvexResults() : nullptr;
}

}  // namespace

// ---- Filters ----

CSummaryFilterPage::CSummaryFilterPage(ResultsPageSet set, QWidget* parent)
    : QWidget(parent), set_(set) {
    setObjectName(QStringLiteral("Filters"));
    // Massmap starts on Sp (kind 3) with a threshold of 500.
    const bool massmap = set == ResultsPageSet::Massmap;
    if (massmap) {
        thresholdKind = 3;
        singleThreshold = 500.0;
    }
    auto* top = new QHBoxLayout(this);
    auto* modes = new QGroupBox(QStringLiteral("Filter"), this);
    auto* modeLayout = new QVBoxLayout(modes);
    Radios modeRadios = {{0, "&None"},
                         {1, "Number of &Entries"},
                         {2, "Sin&gle Threshold "},
                         {3, "&Multiple Thresholds"},
                         {4, "Se&lected Dta's"},
                         {5, "Chrom&atographic Display"}};
    // Consensus keeps modes 0 to 3. Massmap removes Multiple Thresholds (id 3), and the other
    // radios keep their ids, so mode numbers mean the same on every page.
    if (set == ResultsPageSet::Consensus) modeRadios.resize(4);
    if (massmap) modeRadios.erase(modeRadios.begin() + 3);
    modeGroup_ = RadioGroup(modeRadios, modes, modeLayout);
    summaryCount_ = new QLabel(modes);
    consensusCount_ = new QLabel(modes);
    modeLayout->addStretch();
    modeLayout->addWidget(summaryCount_);
    modeLayout->addWidget(consensusCount_);
    modes->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    top->addWidget(modes);

    auto* right = new QVBoxLayout;
    top->addLayout(right, 1);

    rowsBox_ = new QWidget(this);
    auto* rowsLayout = new QGridLayout(rowsBox_);
    summaryRowsEdit_ = IntEdit(1000000, rowsBox_);
    consensusRowsEdit_ = IntEdit(1000000, rowsBox_);
    // A label shows its mnemonic (not an '&') only with the field it leads to.
    if (set == ResultsPageSet::Summary) {
        auto* summaryLabel = new QLabel(QStringLiteral("Summar&y Table:"), rowsBox_);
        summaryLabel->setBuddy(summaryRowsEdit_);
        rowsLayout->addWidget(summaryLabel, 0, 0);
        rowsLayout->addWidget(summaryRowsEdit_, 0, 1);
    } else {
        // Outside the summary, the summary edit still exists hidden, so LoadControls and
        // StoreControls can read and write it on every page.
        summaryRowsEdit_->hide();
    }
    auto* consensusLabel = new QLabel(
        massmap ? QStringLiteral("Res&ults Table:") : QStringLiteral("Consens&us Table:"),
        rowsBox_);
    consensusLabel->setBuddy(consensusRowsEdit_);
    rowsLayout->addWidget(consensusLabel, 1, 0);
    rowsLayout->addWidget(consensusRowsEdit_, 1, 1);
    right->addWidget(rowsBox_);

    singleBox_ = new QWidget(this);
    auto* singleLayout = new QVBoxLayout(singleBox_);
    // Radio ids are kind numbers; Massmap offers only 3, 5 and 6, the same kinds Remembers accepts
    // for it.
    const Radios kindRadios =
        massmap ? Radios{{3, "&Sp"}, {5, "Percent &Ions"}, {6, "Consens&us"}}
                : Radios{{0, "Re&ference"}, {1, "&XCorr"},        {2, "&Delta Cn"}, {3, "&Sp"},
                         {4, "&RSp"},       {5, "&Percent Ions"}, {6, "Consens&us"}};
    kindGroup_ = RadioGroup(kindRadios, singleBox_, singleLayout);
    // The starting range of 0 to 1000 with 1 decimal is replaced per kind by showHide.
    singleEdit_ = DoubleEdit(1000.0, 1, singleBox_);
    singleEdit_->setToolTip(QStringLiteral("Enter the threshold value"));
    referenceEdit_ = new QLineEdit(singleBox_);
    referenceEdit_->setMaxLength(ResultsDisplayOptions::kMaxReferenceText);
    singleLayout->addWidget(singleEdit_);
    singleLayout->addWidget(referenceEdit_);
    right->addWidget(singleBox_);

    multipleBox_ = new QWidget(this);
    auto* multi = new QGridLayout(multipleBox_);
    criteriaEdit_ = IntEdit(5, multipleBox_);
    xcorrEdit_ = DoubleEdit(100.0, 1, multipleBox_);
    deltaCnEdit_ = DoubleEdit(10.0, 3, multipleBox_);
    spEdit_ = DoubleEdit(1000.0, 1, multipleBox_);
    rspEdit_ = IntEdit(1000, multipleBox_);
    ionsEdit_ = IntEdit(100, multipleBox_);
    const std::pair<const char*, QWidget*> multiRows[] = {{"Ma&tch n of 5:", criteriaEdit_},
                                                          {"XCorr", xcorrEdit_},
                                                          {"Delta Cn", deltaCnEdit_},
                                                          {"Sp", spEdit_},
                                                          {"RSp", rspEdit_},
                                                          {"Percent Ions", ionsEdit_}};
    int r = 0;
    for (const auto& [label, edit] : multiRows) {
        // Each label leads to its field: "Ma&tch n of 5:" shows its mnemonic, not an '&'.
        auto* text = new QLabel(QString::fromLatin1(label), multipleBox_);
        text->setBuddy(edit);
        multi->addWidget(text, r, 0);
        multi->addWidget(edit, r++, 1);
    }
    right->addWidget(multipleBox_);

    grid_ = new CFilterGrid(this);
    grid_->setToolTip(QStringLiteral(
        "Limit the number of entries in the results table based upon selecting specific dta "
        "files"));
    // Column 1 is the check box and column 2 the scan or time text. FillGrid later sets the row
    // count to the set's hit count.
    grid_->SetColCount(2);
    grid_->SetRowCount(100);
    grid_->SetValueRange(0, 1, QString());
    grid_->SetValueRange(0, 2, QStringLiteral("Scan(s)"));
    grid_->SetColWidth(1, 25);
    grid_->SetColWidth(2, 110);
    right->addWidget(grid_, 1);
    right->addStretch();
    if (set == ResultsPageSet::Consensus) grid_->hide();

    connect(modeGroup_, &QButtonGroup::idClicked, this, &CSummaryFilterPage::onModeClicked);
    connect(kindGroup_, &QButtonGroup::idClicked, this, &CSummaryFilterPage::onKindClicked);
    // Runs after the connections, so the controls start from the field defaults set above.
    LoadControls();
}

void CSummaryFilterPage::SetFilterMode(int mode) {
    filterMode = mode;
    // On the summary page, any mode other than single threshold resets the kind to 0 (Reference).
    if (set_ == ResultsPageSet::Summary && mode != 2) thresholdKind = 0;
    LoadControls();
}

void CSummaryFilterPage::SetThresholdKind(int kind) {
    // The same rule: a summary kind is kept only in single-threshold mode.
    thresholdKind = set_ != ResultsPageSet::Summary || filterMode == 2 ? kind : 0;
    LoadControls();
}

// Which kinds keep their own value in remembered. Massmap keeps 3, 5 and 6, the other pages keep 1
// to 6, and Reference (0) is never kept.
bool CSummaryFilterPage::Remembers(int kind) const {
    if (set_ == ResultsPageSet::Massmap) return kind == 3 || kind == 5 || kind == 6;
    return kind >= 1 && kind <= 6;
}

void CSummaryFilterPage::SetThreshold(double value) {
    if (value == -1.0) return;  // "not set": the remembered value of the kind stays
    // A remembered kind stores into its own slot; showHide then copies that slot into
    // singleThreshold during the reload.
    if (Remembers(thresholdKind))
        remembered[static_cast<size_t>(thresholdKind)] = value;
    else
        singleThreshold = value;
    LoadControls();
}

void CSummaryFilterPage::SetReferenceText(const QString& text) {
    if (set_ == ResultsPageSet::Massmap) return;
    referenceText = text.left(ResultsDisplayOptions::kMaxReferenceText);
    LoadControls();
}

void CSummaryFilterPage::SetSummaryRows(int rows) {
    summaryRows = rows;
    LoadControls();
}

void CSummaryFilterPage::SetConsensusRows(int rows) {
    consensusRows = rows;
    LoadControls();
}

void CSummaryFilterPage::SetSingleScore(int value) {
    singleScore = value;
    applySingleScore();
}

// A nonzero singleScore disables Multiple Thresholds and the kind radios 1 to 4. The Massmap page
// is never changed here.
void CSummaryFilterPage::applySingleScore() {
    if (set_ == ResultsPageSet::Massmap) return;
    const bool enable = singleScore == 0;
    EnableRadio(modeGroup_, 3, enable);
    multipleBox_->setEnabled(enable);
    for (int kind = 1; kind <= 4; ++kind) EnableRadio(kindGroup_, kind, enable);
}

// The control that takes the threshold: the reference text for kind 0, otherwise the number edit.
QWidget* CSummaryFilterPage::ThresholdEdit() const {
    return thresholdKind == 0 ? static_cast<QWidget*>(referenceEdit_) : singleEdit_;
}

// Exactly one box shows per mode 1 to 3. The grid shows only in mode 4 and never on the Consensus
// page.
void CSummaryFilterPage::showHide() {
    rowsBox_->setVisible(filterMode == 1);
    singleBox_->setVisible(filterMode == 2);
    multipleBox_->setVisible(filterMode == 3);
    grid_->setVisible(filterMode == 4 && set_ != ResultsPageSet::Consensus);
    if (filterMode != 2) return;
    // Massmap never shows the reference text, even with kind 0.
    const bool reference = thresholdKind == 0 && set_ != ResultsPageSet::Massmap;
    referenceEdit_->setVisible(reference);
    singleEdit_->setVisible(!reference);
    if (!reference) {
        // Loads the kind's remembered value (0 for a kind not remembered) before the range is set.
        // LoadControls calls this before setValue, so the value is then clamped to the kind's
        // range.
        singleThreshold =
            Remembers(thresholdKind) ? remembered[static_cast<size_t>(thresholdKind)] : 0.0;
        const KindRange range = RangeOfKind(thresholdKind, set_);
        singleEdit_->setDecimals(range.decimals);
        singleEdit_->setRange(0.0, range.max);
    }
}

void CSummaryFilterPage::LoadControls() {
    showHide();
    summaryRowsEdit_->setValue(summaryRows);
    consensusRowsEdit_->setValue(consensusRows);
    criteriaEdit_->setValue(criteria);
    xcorrEdit_->setValue(xcorr);
    deltaCnEdit_->setValue(deltaCn);
    spEdit_->setValue(sp);
    rspEdit_->setValue(rsp);
    ionsEdit_->setValue(ionsPercent);
    singleEdit_->setValue(singleThreshold);
    CheckRadio(modeGroup_, filterMode);
    CheckRadio(kindGroup_, thresholdKind);
    referenceEdit_->setText(referenceText);
    summaryCount_->setText(SummaryCountText());
    consensusCount_->setText(ConsensusCountText());
    applySingleScore();
    // The grid is filled lazily, once; onModeClicked refills it on every click.
    if (filterMode == 4 && !gridFilled_) FillGrid();
}

void CSummaryFilterPage::StoreControls() {
    summaryRows = summaryRowsEdit_->value();
    consensusRows = consensusRowsEdit_->value();
    criteria = criteriaEdit_->value();
    xcorr = xcorrEdit_->value();
    deltaCn = deltaCnEdit_->value();
    sp = spEdit_->value();
    rsp = rspEdit_->value();
    ionsPercent = ionsEdit_->value();
    singleThreshold = singleEdit_->value();
    // checkedId is -1 when no radio is checked, and the field then keeps its value.
    if (modeGroup_->checkedId() >= 0) filterMode = modeGroup_->checkedId();
    if (kindGroup_->checkedId() >= 0) thresholdKind = kindGroup_->checkedId();
    referenceText = referenceEdit_->text().left(ResultsDisplayOptions::kMaxReferenceText);
}

void CSummaryFilterPage::onModeClicked(int) {
    StoreControls();
    showHide();
    // Refills on every Selected Dta's click, picking up any hits that changed since the last fill.
    if (filterMode == 4) FillGrid();
}

void CSummaryFilterPage::onKindClicked(int kind) {
    StoreControls();
    // Switching kind loads that kind's remembered value; a kind that is not remembered keeps the
    // value that was just stored.
    if (Remembers(kind)) singleThreshold = remembered[static_cast<size_t>(kind)];
    LoadControls();
}

QString CSummaryFilterPage::SummaryCountText() const {
    if (set_ != ResultsPageSet::Summary) return QString();
    const CSorvexResults* set = DocumentSet();
    // Without a set, or with a capacity of 0, only the label shows, with no number.
    if (!set || set->GetCapacity() <= 0) return QStringLiteral("Summary: ");
    return QCFormat("Summary: %d", set->GetHitCount());
}

QString CSummaryFilterPage::ConsensusCountText() const {
    // Massmap and Consensus count the proteins of their own set. The summary page's second label
    // counts the Sorvex set's proteins as "Consensus".
    if (set_ != ResultsPageSet::Summary) {
        CZarDoc* doc = CZarDoc::GetDoc();
        const CSearchResults* other = nullptr;
        if (doc && set_ == ResultsPageSet::Massmap) other = doc->GetMassmapResults();
        if (doc && set_ == ResultsPageSet::Consensus) other = doc->GetMultiConsensusResults();
        if (!other || other->GetCapacity() <= 0 || other->GetProteins().empty())
            return QStringLiteral("Proteins: ");
        return QCFormat("Proteins: %d", static_cast<int>(other->GetProteins().size()));
    }
    const CSorvexResults* set = DocumentSet();
    if (!set || set->GetCapacity() <= 0 || set->GetProteins().empty())
        return QStringLiteral("Consensus: ");
    return QCFormat("Consensus: %d", static_cast<int>(set->GetProteins().size()));
}

// The set whose hits the check grid lists; the Consensus page has none.
CSearchResults* CSummaryFilterPage::GridSet() const {
    CZarDoc* doc = CZarDoc::GetDoc();
    if (!doc) return nullptr;
    CSearchResults* set = nullptr;
    switch (set_) {
        case ResultsPageSet::Summary:
            set = doc->GetSorvexResults();
            break;
        case ResultsPageSet::Massmap:
            set = doc->GetMassmapResults();
            break;
        default:
            return nullptr;
    }
    // A set that a worker is filling is neither listed nor written.
    return CResultsStatusDlg::IsLoading(set) ? nullptr : set;
}

bool CSummaryFilterPage::GridShowsTimes() const {
    CZarDoc* doc = CZarDoc::GetDoc();
    if (!doc) return false;
    return (set_ == ResultsPageSet::Massmap ? doc->MassmapOptions() : doc->SummaryOptions())
               .showTimes != 0;
}

void CSummaryFilterPage::FillGrid() {
    CSearchResults* set = GridSet();
    if (!set || set->GetCapacity() <= 0) return;
    const bool times = GridShowsTimes();
    // The open run's times only for hits of that run; others show their scans.
    const RunTimes run = OpenRunTimes(CZarDoc::GetDoc());
    grid_->LockUpdate(true);
    // The header follows the showTimes option of the page's own set.
    grid_->SetValueRange(0, 2, times ? QStringLiteral("Time(s)") : QStringLiteral("Scan(s)"));
    const int n = set->GetHitCount();
    grid_->SetRowCount(n);
    // max(n, 1) keeps the style range valid when the set has no hits.
    grid_->SetStyleRange(
        CGXRange::cells(1, 1, std::max(n, 1), 1),
        CGXStyle().setControl(GridControl::CheckBox).setValueType(GridValueType::Number));
    for (int r = 1; r <= n; ++r) {
        const SearchHitRecord& hit = *set->GetHit(r - 1);
        // Each check starts from the hit's current shown flag.
        grid_->SetValueRange(r, 1, static_cast<double>(hit.shown));
        const ScanName name = ParseScanName(hit.fileInformation);
        QString text = hit.fileInformation;
        // Names without scans show their file information as is. One scan shows as " 42" and a
        // range as "40 - 45"; times show as " 12.34" or " 12.34 - 12.50".
        if (name.hasScans()) {
            if (!times || !run.Covers(hit.fileInformation)) {
                text = name.firstScan == name.lastScan
                           ? QCFormat(" %d", name.firstScan)
                           : QCFormat("%d - %d", name.firstScan, name.lastScan);
            } else {
                const double t1 = run.scanToTime(name.firstScan);
                const double t2 = run.scanToTime(name.lastScan);
                text = name.firstScan == name.lastScan ? QCFormat(" %.2f", t1)
                                                       : QCFormat(" %.2f - %.2f", t1, t2);
            }
        }
        grid_->SetValueRange(r, 2, text);
    }
    grid_->LockUpdate(false);
    gridFilled_ = true;
}

// Acts only in Selected Dta's mode. All sets every check to 1, None to 0, and Invert flips each
// one by the cell's leading integer. An unknown command returns at the first row and changes
// nothing.
void CSummaryFilterPage::OnGridCheckCommand(int command) {
    if (filterMode != 4) return;
    for (int r = 1; r <= grid_->GetRowCount(); ++r) {
        const bool checked = LeadingInt(grid_->GetValueRowCol(r, 1)) != 0;
        double value = 0.0;
        if (command == kCheckAll)
            value = 1.0;
        else if (command == kCheckInvert)
            value = checked ? 0.0 : 1.0;
        else if (command != kCheckNone)
            return;
        grid_->SetValueRange(r, 1, value);
    }
}

void CSummaryFilterPage::StoreStep() {
    // Writes only a grid that was filled, and only in mode 4.
    if (filterMode != 4 || !gridFilled_) return;
    CSearchResults* set = GridSet();
    if (!set || set->GetHitCount() <= 0) return;
    // If the grid and the set differ in length, only the rows both have are written.
    const int rows = std::min(grid_->GetRowCount(), set->GetHitCount());
    for (int r = 1; r <= rows; ++r)
        set->GetHit(r - 1)->shown = LeadingInt(grid_->GetValueRowCol(r, 1));
}

bool CSummaryFilterPage::event(QEvent* e) {
    if (e->type() == MessageEvent::eventType()) {
        auto* m = static_cast<MessageEvent*>(e);
        // The context-menu message is always consumed; the menu appears only in mode 4 and not on
        // the Consensus page.
        if (m->message() == WM_CONTEXTMENU) {
            if (filterMode == 4 && set_ != ResultsPageSet::Consensus) {
                QMenu menu(this);
                const std::pair<const char*, int> items[] = {
                    {"&All", kCheckAll}, {"&None", kCheckNone}, {"&Invert", kCheckInvert}};
                for (const auto& [text, id] : items) {
                    // Copies the id so each action's lambda keeps its own command.
                    const int command = id;
                    menu.addAction(QString::fromLatin1(text), this,
                                   [this, command] { OnGridCheckCommand(command); });
                }
                // Blocks at the cursor until an item is chosen or the menu is dismissed.
                menu.exec(QCursor::pos());
            }
            return true;
        }
    }
    return QWidget::event(e);
}

}  // namespace zar
