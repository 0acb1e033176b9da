/*
 * Builds and runs the page content shared by the Calculation and Deconvolution pages of the
 * deconvolution sheet: the m/z range field, adduct combo, peak width, label mode, label colour and
 * a one-column grid of masses. Masses enter the grid through SetSelectedMass at nextRow_, and the
 * Clear All / Delete / Refresh context menu edits it; each change recounts the filled cells into
 * valueCount_ and passes that count to the page's EnableCalculation. Before a calculation,
 * ReadParams runs the data exchange and gathers the fields into a ZarmassParams.
 * ReadCurrentSpectrum loads the document's scan, and ReportLabels posts each identified ion to the
 * sheet's owner window.
 */
#include "interpretation/views/ZarmassPageBase.h"

#include "interpretation/views/ZarmassPropertySheet.h"

#include "document/TextHelpers.h"
#include "document/hub/PlotRange.h"
#include "document/hub/ZarDoc.h"
#include "interpretation/ZarmassDeconvolution.h"
#include "interpretation/ZarmassScanReader.h"
#include "interpretation/views/ZarmassCalcGrid.h"
#include "platform/controls/ColorLabel.h"
#include "platform/controls/NumericEditCtrl.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Numbers.h"
#include "platform/grid/GridWnd.h"
#include "platform/rawfile/VRawfile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zar {

namespace {

constexpr unsigned kEditWidth = 13;
constexpr unsigned kEditDecimals = 2;
constexpr int kGridColumnWidth = 110;

const QString kAdductUnreadable = QStringLiteral(
    "The adduct ion mass value could not\nbe determined, therefore 1.0 will be\nused during the "
    "calculation.");
const QString kSelectACell = QStringLiteral("Please select one of the cells in the grid");

}  // namespace

QStringList ZarmassAdductEntries() {
    return {QStringLiteral("+ Proton   ( +1.008)"),   QStringLiteral("-  Proton   (  -1.008)"),
            QStringLiteral("+ Ammonium  ( +17.030)"), QStringLiteral("-  Ammonium  (  -17.030)"),
            QStringLiteral("+ Sodium  ( +22.990)"),   QStringLiteral("-  Sodium  (  -22.990)"),
            QStringLiteral("+ Potassium ( +39.098)"), QStringLiteral("-  Potassium (  -39.098)")};
}

bool ParseAdductText(const QString& text, double& adduct) {
    qsizetype digit = -1;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].isDigit()) {
            digit = i;
            break;
        }
    if (digit < 0) return false;
    // A '-' directly before the first digit makes the value negative; any other character there,
    // such as '+', is dropped.
    const qsizetype start = digit > 0 && text[digit - 1] == QLatin1Char('-') ? digit - 1 : digit;
    // The number runs from the first digit while digits or '.' follow. For "+ Ammonium  (
    // +17.030)" this reads "17.030"; for "-  Proton   (  -1.008)" it reads "-1.008".
    qsizetype end = digit;
    while (end < text.size() && (text[end].isDigit() || text[end] == QLatin1Char('.'))) ++end;
    bool ok = false;
    // Read as a single-precision number, as the entries were always read.
    const float value = text.mid(start, end - start).toFloat(&ok);
    if (!ok) return false;
    adduct = value;
    return true;
}

QString AverageMwText(const CZarmassDeconvolution& engine) {
    if (!engine.HasMW()) return QStringLiteral("Avg MW:");
    return QCFormat("Avg MW: %.2lf +/- %.2lf", engine.GetAverageMW(), engine.GetStdDev());
}

std::uintptr_t IonRowMz(double mz) {
    // A mass that RoundTo001 turns into 1234.57 is sent as 123457. llround keeps values such as
    // 123456.9999 from truncating to 123456.
    return static_cast<std::uintptr_t>(std::llround(RoundTo001(mz) * 100.0));
}

ZarmassWaitCursor::ZarmassWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

ZarmassWaitCursor::~ZarmassWaitCursor() {
    QApplication::restoreOverrideCursor();
}

CZarmassPageBase::CZarmassPageBase(int templateId, const QString& title,
                                   CZarmassPropertySheet* sheet, int colourSampleId)
    : CPropertyPageBase(templateId, title),
      sheet_(sheet),
      original_(new CDoubleRangeEditCtrl(this)),
      track_(new QCheckBox(QStringLiteral("Trac&k"), this)),
      adduct_(new QComboBox(this)),
      width_(new CDoubleEditCtrl(this)),
      labelMode_(new QButtonGroup(this)),
      colourSample_(new CColorLabel(QStringLiteral("Label color"), this)),
      colorButton_(new QPushButton(QStringLiteral("Co&lor..."), this)),
      resetColorButton_(new QPushButton(QStringLiteral("&Reset Color"), this)),
      grid_(new CZarmassCalcGrid(this)) {
    // The range edit starts from the stored input range and accepts values between kEditLower and
    // kEditUpper.
    original_->Initialize(inputLow_, inputHigh_, kEditLower, kEditUpper, kEditDecimals);
    // Room for two values of kEditWidth characters plus one more character, 27 in all.
    original_->setMaxLength(2 * kEditWidth + 1);
    width_->Initialize(widthMmu_, 0.0, 100000.0, kEditWidth, kEditDecimals);
    adduct_->addItems(ZarmassAdductEntries());
    auto* overwrite = new QRadioButton(QStringLiteral("O&verwrite"), this);
    auto* append = new QRadioButton(QStringLiteral("A&ppend"), this);
    labelMode_->addButton(overwrite, 0);
    labelMode_->addButton(append, 1);
    grid_->setObjectName(QStringLiteral("ComponentGrid"));
    AddControl(IDC_ZARMASS_ORIGINAL, original_);
    AddControl(IDC_ZARMASS_TRACK, track_);
    AddControl(IDC_ZARMASS_ADDUCT, adduct_);
    AddControl(IDC_ZARMASS_WIDTH, width_);
    AddControl(IDC_ZARMASS_OVERWRITE, overwrite);
    AddControl(IDC_ZARMASS_APPEND, append);
    AddControl(colourSampleId, colourSample_);
    AddControl(IDC_ZARMASS_COLOR, colorButton_);
    AddControl(IDC_ZARMASS_RESET_COLOR, resetColorButton_);
    AddControl(IDC_ZARMASS_GRID, grid_);
    connect(colorButton_, &QPushButton::clicked, this, [this] { OnColor(); });
    connect(resetColorButton_, &QPushButton::clicked, this, [this] { OnResetColor(); });
    // The position arrives packed, with x in the low 16 bits and y in the high 16. Each half is
    // read as signed, so a point left of or above the screen origin stays negative: 0xFFFF0010
    // gives x = 16, y = -1.
    messages_.on(WM_CONTEXTMENU, [this](const Message& m) {
        const auto packed = static_cast<unsigned>(m.lParam);
        OnContextMenu(QPoint(static_cast<std::int16_t>(packed & 0xFFFF),
                             static_cast<std::int16_t>((packed >> 16) & 0xFFFF)));
        return 0;
    });
    // Pushes the default colour to the sample label, so it shows before the user picks one.
    SetColour(colour_);
}

bool CZarmassPageBase::OnInitDialog() {
    // gridReady_ lets this run at most once, so SetSelectedMass can call it safely before the page
    // has ever been shown.
    if (gridReady_) return true;
    gridReady_ = true;
    grid_->SetGridOwner(sheet_);
    grid_->SetRowCount(kGridRows);
    grid_->SetColCount(1);
    // Row 0 is the header row, so the masses occupy rows 1 to kGridRows.
    grid_->SetValueRange(0, 1, QStringLiteral("Mass (u)"));
    grid_->SetColWidth(1, kGridColumnWidth);
    grid_->horizontalHeader()->setStretchLastSection(true);
    adduct_->setCurrentIndex(0);
    return true;
}

void CZarmassPageBase::DoDataExchange(CDataExchange& dx) {
    // The range is shown as the spectrum and the tracking give it; it is only read here.
    if (dx.IsSaving()) ExchangeRange(dx, original_, inputLow_, inputHigh_, mzLow_, mzHigh_);
    DDX_Double(dx, width_, widthMmu_);
    DDX_Radio(dx, labelMode_, mode_);
    DDX_Check(dx, track_, trackOn_);
}

bool CZarmassPageBase::event(QEvent* e) {
    // Messages registered in the constructor, such as the context-menu request, are handled here
    // first.
    if (messages_.handleEvent(e)) return true;
    return CPropertyPageBase::event(e);
}

void CZarmassPageBase::AddFormRow(QGridLayout* layout, int row, const QString& label,
                                  QWidget* field, QWidget* extra) {
    auto* text = new QLabel(label, this);
    text->setBuddy(field);
    layout->addWidget(text, row, 0);
    layout->addWidget(field, row, 1);
    if (extra) layout->addWidget(extra, row, 2);
}

QLayout* CZarmassPageBase::MakeLabelRow() {
    auto* row = new QHBoxLayout;
    // Moves the two label-mode buttons made in the constructor into this row.
    for (QAbstractButton* b : labelMode_->buttons()) row->addWidget(b);
    row->addSpacing(12);
    row->addWidget(colourSample_);
    row->addWidget(colorButton_);
    row->addWidget(resetColorButton_);
    row->addStretch(1);
    return row;
}

QVBoxLayout* CZarmassPageBase::LayOutPage(QGridLayout* form,
                                          std::initializer_list<QPushButton*> buttons) {
    auto* layout = new QVBoxLayout(this);
    form->setColumnStretch(1, 1);
    layout->addLayout(form);
    layout->addLayout(MakeLabelRow());
    auto* lower = new QHBoxLayout;
    // The grid takes all spare width; the page's buttons stack on its right, pushed to the top by
    // the stretch.
    lower->addWidget(Grid(), 1);
    auto* column = new QVBoxLayout;
    for (QPushButton* b : buttons) column->addWidget(b);
    column->addStretch(1);
    lower->addLayout(column);
    layout->addLayout(lower, 1);
    return layout;
}

QPushButton* CZarmassPageBase::MakeButton(int id, const QString& text) {
    auto* button = new QPushButton(text, this);
    AddControl(id, button);
    return button;
}

// ---- grid -------------------------------------------------------------------------------

int CZarmassPageBase::CountValues() const {
    int count = 0;
    // Counts any non-blank cell, even text that is not a number, so a cell holding text still
    // enables the calculation.
    for (int r = 1; r <= grid_->GetRowCount(); ++r)
        if (!grid_->GetValueRowCol(r, 1).trimmed().isEmpty()) ++count;
    return count;
}

std::vector<double> CZarmassPageBase::GridMasses() const {
    std::vector<double> masses;
    for (int r = 1; r <= grid_->GetRowCount(); ++r) {
        double value = 0.0;
        const QString text = grid_->GetValueRowCol(r, 1).trimmed();
        // Blank cells and text ReadGridNumber rejects are skipped, so the result can be shorter
        // than CountValues.
        if (!text.isEmpty() && ReadGridNumber(text, value)) masses.push_back(value);
    }
    return masses;
}

void CZarmassPageBase::recount() {
    valueCount_ = CountValues();
}

void CZarmassPageBase::SetSelectedMass(double mass) {
    OnInitDialog();
    grid_->SetValueRange(nextRow_, 1, RoundTo001(mass));
    // The row advances but stops at kGridRows, so once row 20 is reached each further pick
    // overwrites row 20.
    nextRow_ = std::min(nextRow_ + 1, kGridRows);
    recount();
    EnableCalculation(valueCount_);
}

void CZarmassPageBase::SetCappedValue(int n) {
    nextRow_ = std::clamp(n, 1, kGridRows);
}

void CZarmassPageBase::ClearMassGrid() {
    // Clears the data cells only; the header row 0 is outside the range.
    grid_->ClearCells(CGXRange::cells(1, 1, grid_->GetRowCount(), grid_->GetColCount()));
    nextRow_ = 1;
    valueCount_ = 0;
}

void CZarmassPageBase::OnClearAll() {
    ClearMassGrid();
    EnableCalculation(0);
}

void CZarmassPageBase::OnDelete() {
    recount();
    if (valueCount_ == 0) return;
    int row = 0, col = 0;
    // Fails when there is no current cell or the current cell is the header.
    if (!grid_->GetCurrentCell(row, col) || row < 1) {
        ZarMessageBox(kSelectACell);
        return;
    }
    // The values below the current row move up one row.
    const int rows = grid_->GetRowCount();
    // Each row from the current one takes the value of the row below. Numbers are written back as
    // numbers, unreadable text as text, and blanks as cleared cells. Deleting row 3 of 5 filled
    // rows therefore leaves rows 1 to 4 filled.
    for (int r = row; r < rows; ++r) {
        const QString below = grid_->GetValueRowCol(r + 1, 1);
        double number = 0.0;
        if (below.trimmed().isEmpty())
            grid_->ClearCells(CGXRange::cells(r, 1, r, 1));
        else if (ReadGridNumber(below, number))
            grid_->SetValueRange(r, 1, number);
        else
            grid_->SetValueRange(r, 1, below);
    }
    // The last row has nothing below it to take, so it is emptied.
    grid_->ClearCells(CGXRange::cells(rows, 1, rows, 1));
    nextRow_ = std::max(1, nextRow_ - 1);
    recount();
    EnableCalculation(valueCount_);
}

void CZarmassPageBase::OnRefresh() {
    recount();
    if (valueCount_ == 0) return;
    // Compacts the grid: the readable masses are rewritten, rounded, from row 1 down, and blank or
    // unreadable cells disappear. Values in rows 2 and 5 end up in rows 1 and 2.
    const std::vector<double> masses = GridMasses();
    grid_->ClearCells(CGXRange::cells(1, 1, grid_->GetRowCount(), grid_->GetColCount()));
    int row = 1;
    for (double m : masses) {
        if (row > grid_->GetRowCount()) break;
        grid_->SetValueRange(row++, 1, QCFormat("%.13g", RoundTo001(m)));
    }
    recount();
    EnableCalculation(valueCount_);
}

void CZarmassPageBase::OnContextMenu(const QPoint& global) {
    QMenu menu(this);
    // All three commands are disabled when the grid holds nothing.
    const bool any = CountValues() > 0;
    menu.addAction(QStringLiteral("&Clear All"), this, [this] { OnClearAll(); })->setEnabled(any);
    menu.addAction(QStringLiteral("&Delete"), this, [this] { OnDelete(); })->setEnabled(any);
    menu.addAction(QStringLiteral("&Refresh"), this, [this] { OnRefresh(); })->setEnabled(any);
    menu.exec(global);
}

// ---- ranges -----------------------------------------------------------------------------

void CZarmassPageBase::SetTrackedMassRange(double low, double high) {
    // With Track unchecked, the shown range leaves the typed limits alone.
    if (!track_->isChecked()) return;
    // The bounds are ordered, so a range dragged from right to left still gives low <= high.
    inputLow_ = RoundTo001(std::min(low, high));
    inputHigh_ = RoundTo001(std::max(low, high));
    original_->Initialize(inputLow_, inputHigh_, kEditLower, kEditUpper, kEditDecimals);
}

void CZarmassPageBase::SetSpectrumRanges(double low1, double high1, double low2, double high2) {
    secondLow_ = RoundTo001(low1);
    secondHigh_ = RoundTo001(high1);
    inputLow_ = RoundTo001(low2);
    inputHigh_ = RoundTo001(high2);
    original_->Initialize(secondLow_, secondHigh_, kEditLower, kEditUpper, kEditDecimals);
}

void CZarmassPageBase::ExchangeRange(CDataExchange& dx, CDoubleRangeEditCtrl* edit,
                                     double storedLow, double storedHigh, double& low,
                                     double& high) {
    // Once an earlier field has failed, this one is not checked, so the user gets one message and
    // one focused field per pass.
    if (dx.Failed()) return;
    if (edit->text().trimmed().isEmpty()) {
        low = storedLow;
        high = storedHigh;
        return;
    }
    DDX_DoubleRange(dx, edit, low, high);
}

// ---- values -----------------------------------------------------------------------------

double CZarmassPageBase::ReadAdduct() {
    double adduct = 1.0;
    // The entry text is parsed rather than indexed, so each entry carries its own value.
    if (ParseAdductText(adduct_->currentText(), adduct)) return adduct;
    ZarMessageBox(kAdductUnreadable);
    // The combo falls back to its first entry, which then matches the 1.0 returned.
    adduct_->setCurrentIndex(0);
    return 1.0;
}

void CZarmassPageBase::ReadMasses(ZarmassParams& params) const {
    std::vector<double> masses = GridMasses();
    // Truncation happens before sorting, so the masses kept are the first in row order, not the
    // smallest.
    if (masses.size() > static_cast<std::size_t>(kZarmassMaxParamValues))
        masses.resize(kZarmassMaxParamValues);
    std::sort(masses.begin(), masses.end());
    params.count = static_cast<int>(masses.size());
    std::copy(masses.begin(), masses.end(), params.mz.begin());
}

bool CZarmassPageBase::ReadParams(ZarmassParams& params) {
    // UpdateData(true) runs DoDataExchange in saving mode; it fills mzLow_, mzHigh_, widthMmu_ and
    // mode_.
    if (!UpdateData(true)) return false;
    params.mzLow = mzLow_;
    params.mzHigh = mzHigh_;
    params.adduct = ReadAdduct();
    ReadMasses(params);
    // The width is typed in thousandths of a unit: the default 2500 gives 2.5.
    params.peakWidth = widthMmu_ * 0.001;
    params.overwriteLabels = mode_ == 0 ? 1 : 0;
    return true;
}

bool CZarmassPageBase::AppendChosen() const {
    // Reads the radio buttons directly, so it reflects the current choice without a data exchange.
    return labelMode_->checkedId() == 1;
}

void CZarmassPageBase::SetColour(std::uint32_t colour) {
    // Only the low 24 bits are kept, with red in bits 0–7, green in 8–15 and blue in 16–23, the
    // layout OnColor builds.
    colour_ = colour & 0xFFFFFF;
    colourSample_->SetTextColor(colour_);
}

void CZarmassPageBase::OnColor() {
    const QColor chosen = QColorDialog::getColor(ColorFromColorref(colour_), this);
    // An invalid colour means the dialog was cancelled, and the colour is kept.
    if (!chosen.isValid()) return;
    SetColour(static_cast<std::uint32_t>(chosen.red()) |
              (static_cast<std::uint32_t>(chosen.green()) << 8) |
              (static_cast<std::uint32_t>(chosen.blue()) << 16));
}

void CZarmassPageBase::OnResetColor() {
    SetColour(kDefaultColour);
}

// ---- the run and the main window --------------------------------------------------------

bool CZarmassPageBase::ReadCurrentSpectrum(bool allowRange, ZarmassSpectrum& spectrum,
                                           std::vector<PeakRecord>& peaks) {
    // Emptied first, so a failed read leaves no peaks from an earlier call.
    peaks.clear();
    CZarDoc* doc = CZarDoc::GetDoc();
    VRawfile* run = doc ? doc->GetRawFile() : nullptr;
    int first = 0, last = 0;
    // When allowRange is false, or the document has no selection, first and last stay 0 and the
    // single scan at the current retention time is read; otherwise the selected scans are
    // averaged.
    if (doc && allowRange) doc->GetSelection(first, last);
    const bool ok = run && (first == 0 && last == 0
                                ? ReadZarmassScan(*run, doc->GetCurrentRetentionTime(), spectrum)
                                : ReadZarmassAverage(*run, first, last, spectrum));
    if (!ok) {
        ZarMessageBox(QString::fromLatin1(kZarmassReadFailedText));
        return false;
    }
    const SmoothingRecord& smoothing = doc->GetSmoothing();
    if (smoothing.IsOn()) {
        CSpectrumTransform transform;
        // Smoothing is applied only if the transform accepts the document's type and point count;
        // otherwise the raw peaks are used.
        if (transform.SetSmoothing(smoothing.type, smoothing.points))
            spectrum.peaks = transform.Apply(spectrum.peaks);
    }
    peaks = ToPeakRecords(spectrum.peaks);
    return true;
}

void CZarmassPageBase::PostToOwner(unsigned message, WPARAM wParam, LPARAM lParam) {
    // Without a sheet, the message goes to a null window.
    PostMessage(sheet_ ? sheet_->OwnerWindow() : nullptr, message, wParam, lParam);
}

void CZarmassPageBase::ReportLabels(const CZarmassDeconvolution& engine) {
    int row = 0;
    for (const CPeakLabel& label : engine.GetIdentifiedPeaks()) {
        // The negated test also skips NaN masses, not just zero or negative ones.
        if (!(label.apex.mass > 0.0)) continue;
        // Rows are numbered only over the ions kept, so they run 1, 2, 3 with no gaps.
        ++row;
        PostToOwner(kMsgZarmassInfo, IonRowMz(label.apex.mass), row);
        // The charge is widened through LPARAM, so a negative charge keeps its sign in the WPARAM.
        PostToOwner(kMsgZarmassResults, static_cast<WPARAM>(static_cast<LPARAM>(label.chargeState)),
                    row);
    }
}

}  // namespace zar
