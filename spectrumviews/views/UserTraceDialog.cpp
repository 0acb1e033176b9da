/*
 * Edits a fixed table of user trace definitions, one per row, each with a detector, plot type,
 * scan filter, mass or wavelength ranges, delay, smoothing points and title. SetTraces fills the
 * rows before the dialog opens, and GetTraces hands back, in row order, the rows that have a
 * detector. One row is selected at a time and its definition is shown in the field controls under
 * the table. Every field change, row click, move and OK first runs ValidateSelected, which reads
 * the controls back into that definition and rewrites its table row; the selection moves only when
 * this passes or the row is empty. Signal blockers wrap each change the code makes to the table
 * and combo boxes, so refreshing the display does not re-enter these handlers.
 */
#include "spectrumviews/views/UserTraceDialog.h"

#include "document/hub/PlotRange.h"
#include "document/hub/SpectrumText.h"
#include "frame/ProgramHelp.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Numbers.h"
#include "platform/fileio/VXCore.h"
#include "spectrumviews/views/UserTraces.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zar {

namespace {

constexpr QChar kRangeSeparator = QLatin1Char(',');

// Formats the definition's ranges as one line joined by commas, for the table's Range column and
// the ranges edit.
QString RangeText(const CVXUserTraceDef& d) {
    return FormatRangeList(d.ranges, 2, kRangeSeparator);
}

}  // namespace

// defs_ starts with kRows definitions, one per table row. The insert and erase in Move keep that
// count, so row index and definition index stay the same.
CUserTraceDialog::CUserTraceDialog(QWidget* parent)
    : CDialogBase(kTemplateId, parent),
      defs_(kRows),
      detector_(new QComboBox(this)),
      plotType_(new QComboBox(this)),
      filter_(new QComboBox(this)),
      list_(new QTableWidget(kRows, 6, this)),
      delayEdit_(new CDoubleEditCtrl(this)),
      titleEdit_(new QLineEdit(this)),
      ranges_(new QLineEdit(this)),
      smoothingEdit_(new CIntEditCtrl(this)),
      up_(new QPushButton(QStringLiteral("Up"), this)),
      down_(new QPushButton(QStringLiteral("Down"), this)),
      rangeLabel_(new QLabel(QStringLiteral("Range(s):"), this)) {
    setWindowTitle(QStringLiteral("User Trace Manager"));
    // Editable, so a scan filter can be typed as well as chosen from the list.
    filter_->setEditable(true);
    delayEdit_->Initialize(0.0, -kDelayLimit, kDelayLimit, 6, 2);
    smoothingEdit_->Initialize(1, kSmoothingMin, kSmoothingMax);
    titleEdit_->setMaxLength(CVXUserTraceDef::kMaxTitleLength);
    AddControl(8537, detector_);
    AddControl(8538, plotType_);
    AddControl(8540, filter_);
    AddControl(8535, list_);
    AddControl(8539, delayEdit_);
    AddControl(8536, titleEdit_);
    AddControl(8541, ranges_);
    AddControl(8545, smoothingEdit_);
    AddControl(8533, up_);
    AddControl(8534, down_);
    AddControl(8543, rangeLabel_);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(list_, 1);
    auto* moves = new QVBoxLayout;
    moves->addWidget(up_);
    moves->addWidget(down_);
    moves->addStretch();
    top->addLayout(moves);
    layout->addLayout(top);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Detector:"), detector_);
    form->addRow(QStringLiteral("Plot type:"), plotType_);
    form->addRow(QStringLiteral("Scan filter:"), filter_);
    form->addRow(rangeLabel_, ranges_);
    form->addRow(QStringLiteral("Delay (min):"), delayEdit_);
    form->addRow(QStringLiteral("Smoothing points:"), smoothingEdit_);
    form->addRow(QStringLiteral("Title:"), titleEdit_);
    layout->addLayout(form);
    QDialogButtonBox* buttons = MakeButtons(true);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { ShowContextHelp(this, kTemplateId); });
    layout->addWidget(buttons);
    resize(800, 520);

    // QComboBox::activated fires only on a user choice, not on the setCurrentIndex calls in
    // ShowSelectedDefinition.
    connect(detector_, &QComboBox::activated, this, &CUserTraceDialog::OnDetectorChanged);
    connect(plotType_, &QComboBox::activated, this, &CUserTraceDialog::OnPlotTypeChanged);
    connect(filter_, &QComboBox::activated, this, [this] { OnFieldChanged(); });
    connect(titleEdit_, &QLineEdit::editingFinished, this, &CUserTraceDialog::OnFieldChanged);
    connect(ranges_, &QLineEdit::editingFinished, this, &CUserTraceDialog::OnRangesChanged);
    connect(smoothingEdit_, &QLineEdit::editingFinished, this,
            &CUserTraceDialog::OnSmoothingChanged);
    connect(up_, &QPushButton::clicked, this, &CUserTraceDialog::OnMoveUp);
    connect(down_, &QPushButton::clicked, this, &CUserTraceDialog::OnMoveDown);
    connect(list_, &QTableWidget::cellClicked, this, [this](int row, int column) {
        QTableWidgetItem* item = list_->item(row, 0);
        // A click on the check box toggles it before the handler sees it: undo, then toggle the
        // definition's flag the one way the handler does.
        const bool onCheckBox =
            column == 0 && item && (item->checkState() == Qt::Checked) != (defs_[row].enabled != 0);
        if (onCheckBox) {
            const QSignalBlocker block(list_);
            item->setCheckState(defs_[row].enabled ? Qt::Checked : Qt::Unchecked);
        }
        OnListClick(row, onCheckBox);
    });
}

void CUserTraceDialog::SetTraces(const CVXUserTraceDefWrapper& traces) {
    // Definitions past kRows are dropped. Rows past the given count keep what they held before.
    const int n = std::min(traces.GetSize(), int(kRows));
    for (int i = 0; i < n; ++i) defs_[i] = *traces.GetAt(i);
}

void CUserTraceDialog::GetTraces(CVXUserTraceDefWrapper& traces) const {
    std::vector<const CVXUserTraceDef*> kept;
    // A row counts as a trace only if it has a detector, so an empty row, or one that never became
    // a definition, is left out.
    for (const CVXUserTraceDef& d : defs_)
        if (d.detectorType != kVXNoDevice) kept.push_back(&d);
    // Exactly the kept definitions: entries left over from before would come back as traces.
    traces.SetSize(static_cast<int>(kept.size()));
    for (std::size_t i = 0; i < kept.size(); ++i) *traces.GetAt(static_cast<int>(i)) = *kept[i];
}

CUserTraceDialog::~CUserTraceDialog() {
    // An edit that holds the focus loses it while the window is taken down: its signals must
    // not reach a dialog that is half gone.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(titleEdit_), static_cast<QLineEdit*>(ranges_),
                            static_cast<QLineEdit*>(smoothingEdit_)})
        if (edit) edit->disconnect(this);
}

bool CUserTraceDialog::OnInitDialog() {
    // A title set before the dialog opens replaces the default "User Trace Manager".
    if (!title_.isEmpty()) setWindowTitle(title_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("Range"),
                                      QStringLiteral("Scan filter"), QStringLiteral("Delay (min)"),
                                      QString(), QStringLiteral("Title")});
    const int widths[] = {100, 110, 180, 70, 40, 250};
    for (int c = 0; c < 6; ++c) list_->setColumnWidth(c, widths[c]);
    // The detector names are added in type order, so a combo index equals a detector type.
    // OnDetectorChanged and ShowSelectedDefinition both rely on this.
    for (int i = 0; i < kVXDetectorTypeCount; ++i) {
        QString name;
        TranslateDetectorTypeToString(i, name);
        detector_->addItem(name);
    }
    filter_->addItems(filters_);
    WriteAllRows();
    ShowSelectedDefinition();
    UpdateControlState();
    return true;
}

// Binds the four edits to the members. UpdateData(true) reads the edits into the members and fails
// on bad input; UpdateData(false) puts the members into the edits.
void CUserTraceDialog::DoDataExchange(CDataExchange& dx) {
    DDX_Double(dx, delayEdit_, delay_);
    DDX_Text(dx, titleEdit_, traceTitle_, CVXUserTraceDef::kMaxTitleLength);
    DDX_Text(dx, ranges_, rangeText_);
    DDX_Int(dx, smoothingEdit_, smoothing_);
}

QString CUserTraceDialog::RowText(int row, int column) const {
    const QTableWidgetItem* item = list_->item(row, column);
    return item ? item->text() : QString();
}

bool CUserTraceDialog::RowChecked(int row) const {
    const QTableWidgetItem* item = list_->item(row, 0);
    return item && item->checkState() == Qt::Checked;
}

void CUserTraceDialog::WriteRow(int row) {
    const QSignalBlocker block(list_);
    const CVXUserTraceDef& d = defs_[row];
    // Every column starts as "-", so an empty definition shows a row of dashes with its box
    // unchecked. A filled one keeps "-" only where its ranges, filter or title are empty.
    QStringList texts(6, QStringLiteral("-"));
    if (!d.IsEmpty()) {
        TranslateTraceTypeToString(d.traceType, texts[0]);
        if (!d.ranges.empty()) texts[1] = RangeText(d);
        const QString filter = d.filter.FilterString(2, -1, 2);
        if (!filter.isEmpty()) texts[2] = filter;
        texts[3] = QCFormat("%g", d.delay);
        texts[4] = QString::number(d.smoothingPoints);
        if (!d.Title().isEmpty()) texts[5] = d.Title();
    }
    for (int c = 0; c < 6; ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        if (c == 0) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Only column 0 is checkable, and it is checked only for a filled definition whose
            // enabled flag is set.
            item->setCheckState(!d.IsEmpty() && d.enabled ? Qt::Checked : Qt::Unchecked);
        }
        list_->setItem(row, c, item);
    }
}

void CUserTraceDialog::WriteAllRows() {
    for (int r = 0; r < kRows; ++r) WriteRow(r);
}

// The entries follow the order of TraceTypesOfDetector. A combo index is a position in that list,
// not a trace type, and TraceTypeAt is called with this index to get the type back.
void CUserTraceDialog::FillPlotTypes(int detector) {
    const QSignalBlocker block(plotType_);
    plotType_->clear();
    for (int type : TraceTypesOfDetector(detector)) {
        QString name;
        TranslateTraceTypeToString(type, name);
        plotType_->addItem(name);
    }
}

void CUserTraceDialog::ShowSelectedDefinition() {
    CVXUserTraceDef& d = defs_[selected_];
    // Selecting an empty row turns it into an MS TIC definition, so GetTraces returns it from then
    // on. It is also enabled, except on row 0, which keeps its flag.
    if (d.IsEmpty()) {
        d.detectorType = kVXMSDevice;
        d.traceType = kVXTICTrace;
        if (selected_ != 0 && !d.enabled) d.enabled = 1;
    }
    FillPlotTypes(d.detectorType);
    {
        const QSignalBlocker block(detector_);
        detector_->setCurrentIndex(d.detectorType);
    }
    rangeLabel_->setText(d.traceType == kVXNeutralFragmentTrace ? QStringLiteral("Mass(es):")
                                                                : QStringLiteral("Range(s):"));
    const std::vector<int> types = TraceTypesOfDetector(d.detectorType);
    const auto at = std::find(types.begin(), types.end(), d.traceType);
    {
        const QSignalBlocker block(plotType_);
        // Index -1 leaves the plot type blank when the stored type is not one this detector
        // offers.
        plotType_->setCurrentIndex(at == types.end() ? -1 : static_cast<int>(at - types.begin()));
    }
    {
        const QSignalBlocker block(filter_);
        filter_->setEditText(d.detectorType == kVXMSDevice ? d.filter.FilterString(2, -1, 2)
                                                           : QString());
    }
    // The ranges edit is emptied for trace types that take no ranges.
    rangeText_ = TraceTypeTakesRanges(d.traceType) ? RangeText(d) : QString();
    delay_ = d.delay;
    smoothing_ = d.smoothingPoints;
    traceTitle_ = d.Title();
    // Pushes the members into the edits, then refreshes the row, which may have just been filled
    // in above.
    UpdateData(false);
    WriteRow(selected_);
}

void CUserTraceDialog::UpdateControlState() {
    up_->setEnabled(selected_ != 0);
    down_->setEnabled(selected_ != kRows - 1);
    {
        const QSignalBlocker block(list_);
        list_->selectRow(selected_);
    }
    const CVXUserTraceDef& d = defs_[selected_];
    // For an empty definition the field controls keep the enabled state they had.
    if (d.IsEmpty()) return;
    const bool ms = d.detectorType == kVXMSDevice;
    if (!ms) {
        const QSignalBlocker block(filter_);
        filter_->setEditText(QString());
    }
    filter_->setEnabled(ms);
    // A scan filter applies only to the MS detector, and a delay only to the other detectors,
    // matching what ValidateSelected stores.
    delayEdit_->setEnabled(!ms);
    ranges_->setEnabled(TraceTypeTakesRanges(d.traceType));
}

bool CUserTraceDialog::ValidateSelected(bool rangesRequired) {
    CVXUserTraceDef& d = defs_[selected_];
    // An empty row gives false. Callers that must still move the selection also check IsEmpty
    // themselves.
    if (d.IsEmpty()) return false;
    if (!UpdateData(true)) return false;
    // Even counts are refused: 4 fails, 5 passes.
    if (smoothing_ % 2 == 0) {
        ZarMessageBox(QStringLiteral("The number of smoothing points must be an odd number."),
                      MB_OK);
        return false;
    }
    const int type = TraceTypeAt(d.detectorType, plotType_->currentIndex());
    if (type < 0) {
        ZarMessageBox(QStringLiteral("The plot type is invalid."), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The trace type and filter are written into the definition before the range checks below. A
    // later failure therefore leaves them stored, while the ranges have already been cleared.
    d.traceType = type;
    if (d.detectorType != kVXMSDevice) {
        d.filter = CVXFilter();
    } else {
        const QString text = filter_->currentText().trimmed();
        if (text.isEmpty()) {
            d.filter = CVXFilter();
        } else {
            CVX_FilterStruct check(9, 2, 2);
            if (!check.FilterInRng(text)) {
                ZarMessageBox(
                    QStringLiteral("The scan filter is invalid or incorrectly formatted."),
                    MB_OK | MB_ICONEXCLAMATION);
                return false;
            }
            d.filter.FilterString(text);
        }
    }
    // For the selected row, the check box is the source of the enabled flag.
    const bool enabled = RowChecked(selected_);
    d.ranges.clear();
    std::vector<CVX_MassRange> parsed;
    // The text is parsed only for trace types that take ranges. For other types parsed stays empty
    // even if the edit holds text, so those types end with no ranges.
    if (TraceTypeTakesRanges(type) && !rangeText_.trimmed().isEmpty() &&
        !DescribeScanFilter(rangeText_.trimmed(), parsed)) {
        ZarMessageBox(
            QStringLiteral("The mass range(s) are incorrectly formatted or out of range."),
            MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    auto fail = [](const char* text) {
        ZarMessageBox(QString::fromLatin1(text), MB_OK | MB_ICONEXCLAMATION);
        return false;
    };
    switch (type) {
        case kVXMassRangeTrace:
            // A missing range fails only when required and the row is enabled. A disabled row, or
            // one edited with rangesRequired false, may keep an empty range list.
            if (parsed.empty() && rangesRequired && enabled)
                return fail("The Mass Range plot type requires one or more ranges.");
            d.ranges = parsed;
            break;
        case kVXBasePeakTrace:
        case kVXSpectrumMaxTrace:
            d.ranges = parsed;
            break;
        case kVXNeutralFragmentTrace:
            // Each entry must be a single mass, stored as low to low: 150 to 150 is kept, 150 to
            // 152 is refused.
            for (const CVX_MassRange& r : parsed)
                if (r.low != r.high)
                    return fail("The Neutral Fragment plot type only supports single masses.");
            if (parsed.empty() && rangesRequired && enabled)
                return fail("The Neutral Fragment plot type requires one or more masses.");
            for (const CVX_MassRange& r : parsed) d.ranges.emplace_back(r.low, r.low);
            break;
        case kVXWavelengthRangeTrace:
            if (parsed.empty() && rangesRequired && enabled)
                return fail("The Wavelength Range plot type requires one or more ranges.");
            d.ranges = parsed;
            break;
        default:
            break;
    }
    // An MS definition always stores a delay of 0, whatever the edit holds.
    d.delay = d.detectorType != kVXMSDevice ? delay_ : 0.0;
    d.smoothingPoints = smoothing_;
    d.Title(traceTitle_);
    d.enabled = enabled ? 1 : 0;
    WriteRow(selected_);
    return true;
}

void CUserTraceDialog::OnPlotTypeChanged(int index) {
    // Only the definition's trace type and ranges change here. The other fields in the edits are
    // reloaded from the definition, not read.
    if (selected_ < 0) return;
    CVXUserTraceDef& d = defs_[selected_];
    const int type = TraceTypeAt(d.detectorType, index);
    if (type < 0) {
        ZarMessageBox(QStringLiteral("The plot type is invalid."), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    d.traceType = type;
    // Switching to neutral fragment keeps each range's low mass, so 300 to 400 becomes 300 to 300.
    // Types outside the four range types lose their ranges.
    if (type == kVXNeutralFragmentTrace) {
        for (CVX_MassRange& r : d.ranges) r.high = r.low;
    } else if (!(type == kVXMassRangeTrace || type == kVXBasePeakTrace ||
                 type == kVXWavelengthRangeTrace || type == kVXSpectrumMaxTrace)) {
        d.ranges.clear();
    }
    ShowSelectedDefinition();
    UpdateControlState();
}

void CUserTraceDialog::OnDetectorChanged(int index) {
    if (selected_ < 0 || index < 0) return;
    CVXUserTraceDef& d = defs_[selected_];
    // The combo index is the detector type (see OnInitDialog). The trace type resets to the
    // detector's default, and the ranges are kept.
    d.detectorType = index;
    if (index != kVXMSDevice) d.filter = CVXFilter();
    d.traceType = DefaultTraceTypeOfDetector(index);
    ShowSelectedDefinition();
    UpdateControlState();
    UpdateData(false);
}

void CUserTraceDialog::OnListClick(int row, bool onCheckBox) {
    if (row < 0 || row >= kRows) {
        UpdateControlState();
        return;
    }
    if (onCheckBox) {
        // The toggle goes straight into the clicked row's definition. If that row is the selected
        // one, ValidateSelected then reads it back from the check box.
        defs_[row].enabled = defs_[row].enabled ? 0 : 1;
        const QSignalBlocker block(list_);
        if (QTableWidgetItem* item = list_->item(row, 0))
            item->setCheckState(defs_[row].enabled ? Qt::Checked : Qt::Unchecked);
    }
    // Validates the row being left. Ranges are required only when moving to another row, so
    // toggling the selected row's own box does not demand ranges. On failure the selection stays
    // where it was.
    if (ValidateSelected(row != selected_) || defs_[selected_].IsEmpty()) {
        selected_ = row;
        ShowSelectedDefinition();
    } else if (QTableWidgetItem* item = list_->item(row, 0)) {
        const QSignalBlocker block(list_);
        item->setCheckState(defs_[row].enabled ? Qt::Checked : Qt::Unchecked);
    }
    UpdateControlState();
}

void CUserTraceDialog::Move(int by) {
    // A move carries only a fully valid definition, ranges included. The selection moves with it,
    // one step, never past either end.
    if (!ValidateSelected(true)) return;
    const int to = selected_ + by;
    if (to < 0 || to >= kRows) return;
    CVXUserTraceDef moving = defs_[selected_];
    defs_.erase(defs_.begin() + selected_);
    defs_.insert(defs_.begin() + to, std::move(moving));
    selected_ = to;
    // Two rows changed places, so the whole table is rewritten.
    WriteAllRows();
    ShowSelectedDefinition();
    UpdateControlState();
}

void CUserTraceDialog::OnMoveUp() {
    Move(-1);
}

void CUserTraceDialog::OnMoveDown() {
    Move(1);
}

void CUserTraceDialog::OnFieldChanged() {
    // Ranges are not required here, so editing another field of a range trace whose ranges are
    // still empty is accepted.
    if (ValidateSelected(false)) ShowSelectedDefinition();
    UpdateControlState();
}

void CUserTraceDialog::OnRangesChanged() {
    // After a range edit, an enabled range type must have at least one range.
    if (ValidateSelected(true)) ShowSelectedDefinition();
    UpdateControlState();
}

void CUserTraceDialog::OnSmoothingChanged() {
    if (ValidateSelected(false)) ShowSelectedDefinition();
    UpdateControlState();
}

void CUserTraceDialog::OnOK() {
    // Only the selected row is validated here. The others were validated when the selection left
    // them, and on failure the dialog stays open.
    if (ValidateSelected(true)) QDialog::accept();
}

}  // namespace zar
