/*
 * Lists the run's MS3 experiments that have a scan inside a time range, and turns the rows a user
 * picks into scan numbers for the document. FillList reads the range from the edit, keeps each MS3
 * group with two precursors and an in-range scan, sorts the rows and puts back the marks by label.
 * A click or Use Selected Items parses labels back into m/z values. CollectScans then matches them
 * to groups, and handOver stores the sorted scans and sends them on. start_ and end_ hold the
 * range listed; lower_ and upper_ hold the run's range, which bounds the edit.
 */
#include "app/infobar/MSnListPage.h"

#include "document/TextHelpers.h"
#include "document/hub/ZarDoc.h"
#include "frame/TableFit.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Numbers.h"
#include "platform/grid/GridWnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QStyle>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>

namespace zar {
namespace {

// Ids under which the page registers its controls and tags its menu actions.
constexpr int kRangeEdit = 8526;
constexpr int kMSnGridControl = 8527;
constexpr int kTrackBox = 8745;
constexpr int kUseSelectedItems = 9283;
constexpr int kSelectAll = 9281;
constexpr int kSelectNone = 9282;
// Room beside a label in its cell, and round the page's controls.
constexpr int kCellPadding = 12;
constexpr int kPageMargin = 2;
// What a tab sheet takes round its pages besides its frame.
constexpr int kSheetPadding = 4;

// The run's range is widened to whole hundredths, so that no scan of the run falls outside it.
double floor001(double x) {
    // The 1e-9 keeps an exact hundredth from dropping a step. 12.34 gives 1233.9999999 in floating
    // point and still floors to 12.34, while 12.3456 floors to 12.34.
    return std::floor(x * 100.0 + 1e-9) / 100.0;
}
double ceil001(double x) {
    // Likewise 12.34 stays 12.34 despite 1234.0000001, while 12.341 rises to 12.35.
    return std::ceil(x * 100.0 - 1e-9) / 100.0;
}

bool within(double a, double b, double tolerance) {
    // Both ends of the tolerance count. The 1e-9 lets a difference of exactly 0.05 that computes
    // as 0.0500000001 still match.
    return std::fabs(a - b) <= tolerance + 1e-9;
}

// "MS%d of %lf@%lf %lf@%lf": the two precursors' m/z of a label; 0 for what does not read.
void readLabel(const QString& label, double& firstMz, double& secondMz) {
    // Each step stops the parse at the first part that does not read and keeps the m/z read so
    // far. A label that fails after the first m/z leaves secondMz at 0, which CollectScans
    // rejects.
    firstMz = secondMz = 0.0;
    // Labels come from ExperimentLabel, so they hold only Latin-1 characters.
    const QByteArray bytes = label.toLatin1();
    std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const auto literal = [&text](std::string_view word) {
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
            text.remove_prefix(1);
        if (!text.starts_with(word)) return false;
        text.remove_prefix(word.size());
        return true;
    };
    const auto number = [&text](double& value) {
        std::size_t used = 0;
        const double v = LeadingDouble(text, &used);
        // Nothing parsed: the value keeps the 0 it was given above.
        if (used == 0) return false;
        value = v;
        text.remove_prefix(used);
        return true;
    };
    std::size_t used = 0;
    if (!text.starts_with("MS")) return;
    text.remove_prefix(2);
    // The MS level is read only to step past it; its value is not used.
    LeadingInt(text, 10, &used);
    if (used == 0) return;
    text.remove_prefix(used);
    double energy = 0.0;
    if (!literal("of") || !number(firstMz) || !literal("@") || !number(energy)) return;
    // No check follows: a failed read leaves secondMz at 0.
    number(secondMz);
}

}  // namespace

CMSnListPage::CMSnListPage(QWidget* parent)
    : CSheetPage(8525, QStringLiteral("MSn Browser"), parent) {}

CMSnListPage::~CMSnListPage() {
    // The edit loses the focus while the window is taken down: its signal must not reach a page
    // that is half gone.
    if (range_) range_->disconnect(this);
}

bool CMSnListPage::OnInitDialog() {
    // The controls are built on the first call only. Later calls only take the run's range again
    // and refill the list.
    if (!initialised_) {
        auto* layout = new QGridLayout(this);
        layout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
        layout->setHorizontalSpacing(4);
        layout->setVerticalSpacing(4);
        auto* label = new QLabel(QStringLiteral("Time range (min):"), this);
        range_ = new CDoubleRangeEditCtrl(this);
        label->setBuddy(range_);
        trackBox_ = new QCheckBox(QStringLiteral("Track"), this);
        trackBox_->setChecked(track_);
        grid_ = new CMSnListGrid(this);
        grid_->setObjectName(QStringLiteral("MSnListGrid"));
        AddControl(kRangeEdit, range_);
        AddControl(kTrackBox, trackBox_);
        AddControl(kMSnGridControl, grid_);
        layout->addWidget(label, 0, 0);
        layout->addWidget(range_, 0, 1);
        layout->addWidget(trackBox_, 1, 0, 1, 2);
        layout->addWidget(grid_, 2, 0, 1, 2);
        layout->setRowStretch(2, 1);
        layout->setColumnStretch(1, 1);
        connect(trackBox_, &QCheckBox::toggled, this, &CMSnListPage::OnTrack);
        // The user's range wins over the stored one once it is entered.
        connect(range_, &QLineEdit::editingFinished, this, &CMSnListPage::OnRangeEdited);
        // The grid's clicks reach ShowExperimentScans through this owner.
        grid_->SetGridOwner(this);
        grid_->SetColCount(1);
        grid_->SetRowCount(kInitialRows);
        grid_->verticalHeader()->hide();
        // One column: only pixel steps can scroll it sideways.
        grid_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        // Row 0 is the header row; experiments go in rows from 1 down.
        grid_->SetValueRange(0, 1, QStringLiteral("Experiment(s)"));
        grid_->SetColWidth(1, kExperimentColumnWidth);
        FitColumnsOf(grid_);
        // rowCount_ mirrors the grid's row count. FillList only ever raises it.
        rowCount_ = kInitialRows;
        initialised_ = true;
    }
    // Each call resets both the listed range and the edit's limits to the run's range. With no
    // document, the previous values stay.
    if (const CZarDoc* doc = CZarDoc::GetDoc()) {
        start_ = lower_ = floor001(doc->GetStartTime());
        end_ = upper_ = ceil001(doc->GetEndTime());
    }
    // The edit is set before FillList, because FillList reads its range from the edit.
    initRangeEdit();
    FillList();
    return true;
}

void CMSnListPage::initRangeEdit() {
    // Two decimals: the listed range inside the limits lower_ to upper_.
    if (range_) range_->Initialize(start_, end_, lower_, upper_, 2);
}

void CMSnListPage::SetTimeRange(double start, double end) {
    // Before the window exists nothing is stored; OnInitDialog takes the range from the document
    // when the window is made.
    if (!range_) return;
    start_ = lower_ = floor001(start);
    end_ = upper_ = ceil001(end);
    initRangeEdit();
}

void CMSnListPage::Update(double start, double end) {
    if (!track_ || !range_) return;
    // The tracked range is rounded to the nearest hundredth, not widened. The edit's limits stay
    // those of the run.
    start_ = RoundTo001(start);
    end_ = RoundTo001(end);
    // The edit gets the range first, so FillList reads back this range rather than the old one.
    range_->SetRange(start_, end_);
    FillList();
}

void CMSnListPage::Refresh() {
    // Without a window the list is built when the window is made.
    if (!grid_) return;
    // A new run brings its own range.
    if (const CZarDoc* doc = CZarDoc::GetDoc()) {
        const double start = floor001(doc->GetStartTime());
        const double end = ceil001(doc->GetEndTime());
        // Compared with the run's limits, not the listed range. A new run with the same range
        // keeps the range the user entered.
        if (start != lower_ || end != upper_) SetTimeRange(start, end);
    }
    FillList();
}

// Null when there is no document or no precursor list; every caller stops there.
const std::vector<MSnPrecursorGroup>* CMSnListPage::experiments() const {
    const CZarDoc* doc = CZarDoc::GetDoc();
    const CMSnPrecursorList* list = doc ? doc->GetMSnPrecursorList() : nullptr;
    return list ? &list->Groups() : nullptr;
}

QString CMSnListPage::ExperimentLabel(const MSnPrecursorGroup& e) {
    // A missing precursor or energy is written as 0, and the level is always written as 3.
    const double m1 = e.precursors.size() > 0 ? e.precursors[0] : 0.0;
    const double m2 = e.precursors.size() > 1 ? e.precursors[1] : 0.0;
    const double e1 = e.energies.size() > 0 ? e.energies[0] : 0.0;
    const double e2 = e.energies.size() > 1 ? e.energies[1] : 0.0;
    return QCFormat("MS%d of %.2lf@%.1lf %.2lf@%.1lf", 3, m1, e1, m2, e2);
}

int CMSnListPage::SheetWidthForNames() {
    const QFontMetrics metrics(QApplication::font());
    // The longest label that four-digit precursors and one-decimal energies give in
    // ExperimentLabel's format.
    const QString widest = QStringLiteral("MS3 of 1888.88@35.0 1888.88@35.0");
    QStyle* style = QApplication::style();
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // The label and its cell padding, the grid's frame and scroll bar, the page's margins and
    // the sheet's frame round its pages.
    return metrics.horizontalAdvance(widest) + kCellPadding + 2 * frame +
           style->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * kPageMargin + 2 * frame +
           kSheetPadding;
}

void CMSnListPage::FillList() {
    // The marks belong to experiments, not to rows: a row that lists another experiment now, or
    // none, keeps no selection bar.
    QStringList picked;
    QString current;
    if (grid_) {
        for (int row : grid_->GetSelectedRows())
            if (const QString label = grid_->GetValueRowCol(row, 1); !label.isEmpty())
                picked << label;
        if (const QModelIndex at = grid_->currentIndex(); at.isValid())
            current = grid_->GetValueRowCol(at.row() + 1, 1);
        grid_->clearSelection();
        grid_->setCurrentIndex(QModelIndex());
        // The cells are emptied but the row count stays.
        grid_->ClearCells(CGXRange::cells(1, 1, grid_->GetRowCount(), grid_->GetColCount()));
    }
    // An empty or missing experiment list leaves the grid blank and rows_ empty.
    rows_.clear();
    labelWidth_ = 0;
    const std::vector<MSnPrecursorGroup>* list = experiments();
    if (!list || list->empty()) return;
    double low = 0.0, high = 0.0;
    // A valid range typed into the edit wins; otherwise the edit is overwritten with start_ and
    // end_.
    if (range_ && range_->GetRange(low, high)) {
        start_ = low;
        end_ = high;
    } else if (range_) {
        // The field shows the range the list is made of.
        range_->SetRange(start_, end_);
    }
    // Every MS3 group is counted, even those out of range or with one precursor, so the grid can
    // hold any list. With 120 MS3 groups the rows grow from 50 to 120.
    const auto ms3 = std::count_if(list->begin(), list->end(),
                                   [](const MSnPrecursorGroup& e) { return e.level == 3; });
    if (ms3 > rowCount_) {
        rowCount_ = static_cast<int>(ms3);
        if (grid_) grid_->SetRowCount(rowCount_);
    }
    for (const MSnPrecursorGroup& e : *list) {
        if (e.level != 3 || e.precursors.size() < 2) continue;
        const bool inRange =
            std::any_of(e.scans.begin(), e.scans.end(), [this](const MSnScanEntry& s) {
                return s.retentionTime >= start_ && s.retentionTime <= end_;
            });
        if (inRange) rows_.push_back({ExperimentLabel(e), e.precursors[0], e.precursors[1]});
    }
    // Stable: rows with the same pair of m/z values keep the document's order.
    std::stable_sort(
        rows_.begin(), rows_.end(), [](const MSnExperimentRow& a, const MSnExperimentRow& b) {
            return a.firstMz != b.firstMz ? a.firstMz < b.firstMz : a.secondMz < b.secondMz;
        });
    if (!grid_) return;
    for (int i = 0; i < static_cast<int>(rows_.size()) && i + 1 <= rowCount_; ++i) {
        const QString& label = rows_[static_cast<size_t>(i)].label;
        grid_->SetValueRange(i + 1, 1, label);
        // The widest label sets the column's width in FitColumns.
        labelWidth_ = std::max(labelWidth_, grid_->fontMetrics().horizontalAdvance(label));
    }
    markRows(picked, current);
    FitColumns();
}

void CMSnListPage::markRows(const QStringList& pickedLabels, const QString& current) {
    // Rows are matched by their label text. Two experiments that print the same label both get the
    // mark, and a label no longer listed loses it.
    if (pickedLabels.isEmpty() && current.isEmpty()) return;
    const QSet<QString> picked(pickedLabels.begin(), pickedLabels.end());
    QItemSelection selection;
    for (int i = 0; i < static_cast<int>(rows_.size()) && i < rowCount_; ++i) {
        const QString& label = rows_[static_cast<size_t>(i)].label;
        const QModelIndex cell = grid_->GetModel()->index(i, 0);
        if (label == current)
            grid_->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
        if (picked.contains(label)) selection.select(cell, cell);
    }
    grid_->selectionModel()->select(selection, QItemSelectionModel::Select);
}

void CMSnListPage::DoDataExchange(CDataExchange& dx) {
    // The range is written to the edit where it changes (the run, the tracked trace).
    if (dx.IsSaving()) DDX_DoubleRange(dx, range_, start_, end_);
}

void CMSnListPage::OnRangeEdited() {
    // A failed exchange leaves the list as it was.
    if (range_ && UpdateData(true)) FillList();
}

bool CMSnListPage::CollectScans(const QString& label,
                                const std::vector<MSnPrecursorGroup>& experiments,
                                std::vector<MSnScanEntry>& scans) {
    return CollectScans(QStringList{label}, experiments, scans);
}

bool CMSnListPage::CollectScans(const QStringList& labels,
                                const std::vector<MSnPrecursorGroup>& experiments,
                                std::vector<MSnScanEntry>& scans) {
    // The experiments by their first precursor: a label looks at those near its own only.
    std::vector<std::size_t> byFirst;
    // Groups with no precursor, or a non-finite first one, are never matched.
    byFirst.reserve(experiments.size());
    for (std::size_t i = 0; i < experiments.size(); ++i)
        if (!experiments[i].precursors.empty() && std::isfinite(experiments[i].precursors[0]))
            byFirst.push_back(i);
    const auto firstOf = [&experiments](std::size_t i) { return experiments[i].precursors[0]; };
    std::stable_sort(byFirst.begin(), byFirst.end(),
                     [&](std::size_t a, std::size_t b) { return firstOf(a) < firstOf(b); });
    // taken marks groups rather than scans, so a group matched by several labels adds its scans
    // once.
    std::vector<bool> taken(experiments.size(), false);
    bool named = false;
    for (const QString& label : labels) {
        double firstMz = 0.0, secondMz = 0.0;
        readLabel(label, firstMz, secondMz);
        // A label that does not parse, or whose precursor prints as 0.00, is skipped and does not
        // count as naming one.
        if (firstMz == 0.0 || secondMz == 0.0) continue;
        named = true;
        // A margin beyond the tolerance; within() decides.
        const double low = firstMz - kLabelTolerance - 1e-6;
        // With kLabelTolerance 0.05 and a label's first m/z of 500.25, the walk covers groups from
        // 500.199999 to 500.300001. within() keeps those from 500.20 to 500.30.
        auto it = std::lower_bound(byFirst.begin(), byFirst.end(), low,
                                   [&](std::size_t i, double mz) { return firstOf(i) < mz; });
        for (; it != byFirst.end() && firstOf(*it) <= firstMz + kLabelTolerance + 1e-6; ++it) {
            const MSnPrecursorGroup& e = experiments[*it];
            if (!within(e.precursors[0], firstMz, kLabelTolerance)) continue;
            // An MS2 group needs only its first precursor to match. An MS3 group needs both, and
            // neither case looks at retention time.
            if (e.level == 2 || (e.level == 3 && e.precursors.size() > 1 &&
                                 within(e.precursors[1], secondMz, kLabelTolerance)))
                taken[*it] = true;
        }
    }
    // Scans come out in the document's group order, unsorted; handOver sorts them.
    for (std::size_t i = 0; i < experiments.size(); ++i)
        if (taken[i])
            scans.insert(scans.end(), experiments[i].scans.begin(), experiments[i].scans.end());
    // True once any label parsed, even when it matched no group.
    return named;
}

void CMSnListPage::SortScans(std::vector<MSnScanEntry>& scans) {
    std::stable_sort(scans.begin(), scans.end(),
                     [](const MSnScanEntry& a, const MSnScanEntry& b) { return a.scan < b.scan; });
    // unique drops only neighbours, which the sort makes of all equal numbers. The first kept is
    // the one from the earlier group, so 12, 7, 12 becomes 7, 12.
    scans.erase(
        std::unique(scans.begin(), scans.end(),
                    [](const MSnScanEntry& a, const MSnScanEntry& b) { return a.scan == b.scan; }),
        scans.end());
}

void CMSnListPage::handOver(std::vector<MSnScanEntry> scans) {
    SortScans(scans);
    // The stored list replaces the previous one, so a later ParseScanList sends this one again.
    selected_ = std::move(scans);
    ParseScanList();
}

void CMSnListPage::ParseScanList() {
    CZarDoc* doc = CZarDoc::GetDoc();
    // Nothing is sent before the first hand-over or when the last one held no scans.
    if (!doc || !selected_ || selected_->empty()) return;
    std::vector<int> numbers;
    numbers.reserve(selected_->size());
    for (const MSnScanEntry& s : *selected_) numbers.push_back(s.scan);
    doc->LoadDenovoSpectra(numbers);
}

void CMSnListPage::ForgetPicks() {
    // Marks are cleared too, so FillList finds none to restore.
    selected_.reset();
    if (!grid_) return;
    grid_->clearSelection();
    grid_->setCurrentIndex(QModelIndex());
}

void CMSnListPage::ShowExperimentScans(int row) {
    if (!grid_) return;
    const QString label = grid_->GetValueRowCol(row, 1);
    const std::vector<MSnPrecursorGroup>* list = experiments();
    // A row past the listed experiments has an empty label and is ignored.
    if (label.isEmpty() || !list) return;
    try {
        std::vector<MSnScanEntry> scans;
        // A label that names precursors replaces the previous selection even when it finds no
        // scans.
        if (CollectScans(label, *list, scans)) handOver(std::move(scans));
    } catch (const std::bad_alloc&) {
        ZarMessageBox(QStringLiteral("Unable to get the list of scans for the experiment"));
    }
}

void CMSnListPage::OnUseSelectedItems() {
    const std::vector<MSnPrecursorGroup>* list = experiments();
    if (!grid_ || !list) return;
    try {
        QStringList labels;
        for (int row : grid_->GetSelectedRows()) {
            const QString label = grid_->GetValueRowCol(row, 1);
            if (!label.isEmpty()) labels << label;
        }
        std::vector<MSnScanEntry> scans;
        CollectScans(labels, *list, scans);
        // Unlike a click, an empty result keeps the earlier selection.
        if (!scans.empty()) handOver(std::move(scans));
    } catch (const std::bad_alloc&) {
        ZarMessageBox(QStringLiteral("Unable to get the list of scans for the experiment"));
    }
}

void CMSnListPage::OnSelectAll() {
    if (!grid_) return;
    QItemSelection selection;
    // Only rows holding a label are selected; rows already selected stay so.
    for (int row = 1; row <= grid_->GetRowCount(); ++row) {
        if (grid_->GetValueRowCol(row, 1).isEmpty()) continue;
        const QModelIndex cell = grid_->GetModel()->index(row - 1, 0);
        selection.select(cell, cell);
    }
    grid_->selectionModel()->select(selection, QItemSelectionModel::Select);
}

void CMSnListPage::OnSelectNone() {
    if (grid_) grid_->selectionModel()->clearSelection();
}

void CMSnListPage::OnTrack() {
    // Only the flag changes. Unchecked, Update leaves the range and the list as they are.
    if (trackBox_) track_ = trackBox_->isChecked();
}

void CMSnListPage::FitColumns() {
    // A label is never cut: in a narrow bar the grid scrolls sideways instead.
    if (initialised_)
        SpreadSpareWidth(*grid_,
                         {{1, std::max(kExperimentColumnWidth, labelWidth_ + kCellPadding)}});
}

void CMSnListPage::OnContextMenu(const QPoint& global) {
    // Each action carries its command id as data; exec blocks until the menu closes.
    QMenu menu(this);
    menu.addAction(QStringLiteral("&Use Selected Items"), this, &CMSnListPage::OnUseSelectedItems)
        ->setData(kUseSelectedItems);
    menu.addAction(QStringLiteral("Select &All"), this, &CMSnListPage::OnSelectAll)
        ->setData(kSelectAll);
    menu.addAction(QStringLiteral("Select &None"), this, &CMSnListPage::OnSelectNone)
        ->setData(kSelectNone);
    menu.exec(global);
}

}  // namespace zar
