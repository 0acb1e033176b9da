/*
 * Shows, for one search hit, its peptide's theoretical fragment ions in a grid beside its ".dta"
 * spectrum with those ions marked, plus a residue segment strip for the mass range in view.
 * SetDtaFile and charge changes go through LoadDtaFile, which fills the file label at once and
 * hands the slow part to startWorker; the worker thread posts a DisplayIonsResult to receiver_,
 * and takeResult fills the grid, labels, scan numbers and spectrum, then showSpectrum redraws and
 * UpdateSegmentControl follows the range. busy_ and pending_ keep one worker at a time: a request
 * made while busy replaces any waiting one and starts when the result arrives. Printing redraws
 * the spectrum in a separate control and writes the grid as text.
 */
#include "spectrumviews/views/DisplayIonsView.h"

#include "databases/DatabaseSearch.h"
#include "document/MassmapResults.h"
#include "document/MultiConsensusResults.h"
#include "document/SearchResults.h"
#include "document/SorvexResults.h"
#include "document/hub/PlotRange.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameCommands.h"
#include "frame/ProgramPrinter.h"
#include "frame/plotwrappers/PlotWrappers.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/core/Paths.h"
#include "platform/gui/PrintJob.h"
#include "platform/messages/WindowWorker.h"
#include "spectrumviews/views/DisplayIonsGrid.h"
#include "spectrumviews/views/PaneSupport.h"
#include "spectrumviews/views/PlotFeeding.h"
#include "spectrumviews/views/SegmentCtrl.h"
#include "spectrumviews/views/SpectrumPanes.h"
#include "spectrumviews/views/ViewCommands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace zar {

using namespace ZAR_PLOTLib;

namespace {

// The worker's result, posted to the page's own receiver.
constexpr unsigned kMsgIonsReady = WM_USER + 0x300;

// The two statics before any hit's values fill them.
constexpr char kPrecursorLabel[] = "Precursor mass: ";
// takeResult writes both texts back when a hit's ions could not be calculated.
constexpr char kMassTypeLabel[] = "Mass type: ";

// The hit's spectrum file: its ".out" name with ".dta".
QString DtaFileName(const SearchHitRecord& hit) {
    // For example "run1.100.102.2.out" gives "run1.100.102.2.dta"; a name without ".out" (in any
    // case) just gets ".dta" appended.
    QString name = hit.path.isEmpty() ? hit.fileInformation.trimmed() : FileNameOf(hit.path);
    if (name.endsWith(QLatin1String(".out"), Qt::CaseInsensitive)) name.chop(4);
    return name + QStringLiteral(".dta");
}

// The ion series the hit was searched with; a hit whose file names none gets the request's
// usual b and y ions rather than an empty table.
int IonSeriesOf(const SearchHitRecord& hit) {
    // Only the a, b and y bits are kept; any other flags are dropped.
    const int series = hit.ionSeriesFlags & (kIonSeriesA | kIonSeriesB | kIonSeriesY);
    return series != 0 ? series : DtaIonRequest().ionSeries;
}

CSearchResults* ResultSetOfKind(CZarDoc* doc, ResultKind kind) {
    return doc ? doc->GetResultsOfKind(kind) : nullptr;
}

}  // namespace

CDisplayIonsView::CDisplayIonsView(CResultsFormHost* owner, QWidget* parent)
    : CResultsFormView(owner, parent),
      CPlotPane(this, "Display ions"),
      charge_(new QComboBox(this)),
      dtaFile_(new QLabel(QStringLiteral("Dta file:"), this)),
      precursorLabel_(new QLabel(QString::fromLatin1(kPrecursorLabel), this)),
      massTypeLabel_(new QLabel(QString::fromLatin1(kMassTypeLabel), this)),
      grid_(new CDisplayIonsGrid(this)),
      segments_(new CSegmentCtrl(this)),
      scrollBar_(new QScrollBar(Qt::Horizontal, this)),
      receiver_(new MessageReceiver(this)) {
    setObjectName(QStringLiteral("CDisplayIonsView"));
    auto* layout = new QGridLayout(this);
    auto* top = new QHBoxLayout;
    auto* chargeLabel =
        new QLabel(QStringLiteral("&Display the ion series for charge state:"), this);
    chargeLabel->setBuddy(charge_);
    top->addWidget(chargeLabel);
    top->addWidget(charge_);
    top->addStretch();
    // Rows 0 to 2 span both columns; the grid fills column 0 over rows 3 to 5, and column 1 holds
    // the plot (added in OnInitialUpdate), the segments and the scroll bar. Column 1's stretch
    // gives the plot whatever width the grid leaves.
    layout->addLayout(top, 0, 0, 1, 2);
    layout->addWidget(dtaFile_, 1, 0, 1, 2);
    auto* statics = new QHBoxLayout;
    statics->addWidget(precursorLabel_);
    statics->addWidget(massTypeLabel_);
    statics->addStretch();
    layout->addLayout(statics, 2, 0, 1, 2);
    layout->addWidget(grid_, 3, 0, 3, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(3, 1);
    layout->addWidget(segments_, 4, 1);
    layout->addWidget(scrollBar_, 5, 1);
    // An empty range until UpdateMassScrollBar sets one from the spectrum.
    scrollBar_->setRange(0, 0);
    connect(charge_, &QComboBox::activated, this, &CDisplayIonsView::OnSelChangeCharge);
    AttachMassScrollBar(scrollBar_);
    // The payload is cast as a DisplayIonsResult; one of another type casts to null and the
    // message is ignored.
    receiver_->messageMap().on(kMsgIonsReady, [this](const Message& m) -> LRESULT {
        if (m.payload) {
            if (auto* r = std::any_cast<DisplayIonsResult>(m.payload)) takeResult(std::move(*r));
        }
        return 0;
    });
    // The worker's end comes after its result was taken (a waiting request has started by then).
    connect(&worker_, &CWindowWorker::ended, this, [this] {
        if (!IsWorking()) emit workEnded();
    });
    display_.style = CVXSpecDisplay::kStick;
}

CDisplayIonsView::~CDisplayIonsView() {
    // The worker's result is dropped with the receiver; its wait cursor ends here.
    worker_.Wait();
    // busy_ still set means takeResult never ran, so the wait cursor pushed in startWorker is
    // still in force.
    if (busy_) QApplication::restoreOverrideCursor();
}

void CDisplayIonsView::OnInitialUpdate() {
    grid_->SetRowCount(rowCount_);
    // Column 1 holds the row number, 2 the residue, 3 to 5 the A, B and Y ions and 6 the number
    // counted from the C terminus, as takeResult writes them.
    grid_->SetColCount(6);
    grid_->SetColWidth(1, 24);
    grid_->SetColWidth(6, 24);
    grid_->SetColWidth(2, 20);
    // Wide enough for the ion masses as the table writes them ("%.13g").
    for (int c = 3; c <= 5; ++c) grid_->SetColWidth(c, kIonColumnWidth);
    grid_->SetValueRange(0, 2, QStringLiteral("AA"));
    grid_->SetValueRange(0, 3, QStringLiteral("A Ions"));
    grid_->SetValueRange(0, 4, QStringLiteral("B Ions"));
    grid_->SetValueRange(0, 5, QStringLiteral("Y Ions"));
    CGXStyle numbers;
    numbers.setInterior(QColor(0xEB, 0xEB, 0xEB));
    grid_->SetStyleRange(CGXRange::cells(1, 1, rowCount_, 1), numbers);
    grid_->SetStyleRange(CGXRange::cells(1, 6, rowCount_, 6), numbers);
    fitGridWidth();

    // The plot control is made only on the first call that succeeds; later calls find Control()
    // already set.
    if (!Control() &&
        CreatePlotControl(QRect(0, 0, 300, 200), QStringLiteral("No spectral data available"))) {
        Control()->setMinimumSize(200, 150);
        static_cast<QGridLayout*>(layout())->addWidget(Control(), 3, 1);
    }
    // UpdateSegmentControl does nothing until this has run, so the segment strip never draws
    // uninitialised.
    if (!segmentsInitialised_) {
        segments_->Initialize(palette().color(QPalette::Button), QColor(0xFF, 0xFF, 0x80),
                              10.0 * 10.0);
        segments_->SetSegmentCount(0);
        segmentsInitialised_ = true;
    }
    UpdateScrollBar();
    UpdateSegmentControl(lowMass_, highMass_);
    // Filled with +1 to +5 only while empty; takeResult may later rebuild it to the hit's own
    // charge.
    if (charge_->count() == 0) {
        for (int z = 1; z <= kChargeCount; ++z) charge_->addItem(QStringLiteral("+%1").arg(z));
        charge_->setCurrentIndex(0);
    }
}

void CDisplayIonsView::SetRowCount(WPARAM rows, LPARAM second) {
    // A second argument of 1 leaves the grid alone; any other value may grow it.
    if (second != 1) FillIonsGrid(static_cast<int>(rows));
}

void CDisplayIonsView::FillIonsGrid(int rows) {
    // The grid only grows: with 25 rows a 12-row table keeps 25 rows, while a 30-row table grows
    // it to 30 and restyles the new rows.
    if (rows <= 0 || rows <= rowCount_) return;
    rowCount_ = rows;
    grid_->SetRowCount(rows);
    CGXStyle numbers;
    numbers.setInterior(QColor(0xEB, 0xEB, 0xEB));
    grid_->SetStyleRange(CGXRange::cells(1, 1, rows, 1), numbers);
    grid_->SetStyleRange(CGXRange::cells(1, 6, rows, 6), numbers);
    grid_->SetValueRange(0, 1, QString());
    grid_->SetValueRange(0, 6, QString());
    fitGridWidth();
}

void CDisplayIonsView::fitGridWidth() {
    // Every column shows whole beside the spectrum, which takes what is left: in a narrow
    // window the table would otherwise cut its B ions and hide its Y ions.
    int width = 2 * grid_->frameWidth() + grid_->verticalHeader()->sizeHint().width() +
                grid_->verticalScrollBar()->sizeHint().width();
    for (int c = 1; c <= grid_->GetColCount(); ++c) width += grid_->GetColWidth(c);
    grid_->setMinimumWidth(width);
}

void CDisplayIonsView::SetMassList(const std::vector<double>& masses) {
    // The segments are redrawn over the full range, not the zoomed one.
    massList_ = masses;
    UpdateSegmentControl(lowMass_, highMass_);
}

void CDisplayIonsView::SetDtaFile(const SelectedResult& item, const QString& sequence) {
    // Kept so a charge change can reload the same hit with the same sequence.
    kind_ = item.kind;
    hit_ = item.hit;
    sequenceOverride_ = sequence;
    LoadDtaFile(kind_, hit_, sequenceOverride_);
}

void CDisplayIonsView::LoadDtaFile(ResultKind kind, HitNumber number, const QString& sequence) {
    // Every row, and at least row 1, is cleared before the lookup, so an unknown hit leaves an
    // empty table behind.
    grid_->ClearCells(CGXRange::cells(1, 1, std::max(1, grid_->GetRowCount()), 6));
    CSearchResults* set = ResultSetOfKind(CZarDoc::GetDoc(), kind);
    const SearchHitRecord* hit = set ? set->FindHit(number) : nullptr;
    if (!hit) return;
    // A non-empty sequence replaces the hit's own peptide for the title, the segments and the ion
    // calculation.
    peptide_ = sequence.isEmpty() ? hit->peptide : sequence;
    SetTitle(QStringLiteral("DisplayIons - ") + QString::fromStdString(PeptideLetters(peptide_)));
    dtaFile_->setText(QStringLiteral("Dta File:  ") + DtaFileName(*hit));
    // The labels above are already set; only the ions and the spectrum wait for the worker.
    const Request request{kind, number, sequence};
    if (busy_) {
        // The newest request wins: it runs as soon as the running one ends.
        pending_ = request;
        return;
    }
    startWorker(request);
}

void CDisplayIonsView::startWorker(const Request& request) {
    CSearchResults* set = ResultSetOfKind(CZarDoc::GetDoc(), request.kind);
    const SearchHitRecord* hit = set ? set->FindHit(request.hit) : nullptr;
    // The hit is looked up again from the request, so a waiting request resolves against the
    // document as it stands when it starts.
    if (!hit) return;
    // Any earlier worker must have finished before worker_ starts another.
    worker_.Wait();
    busy_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DtaIonRequest ionRequest;
    ionRequest.dtaName = hit->path;
    ionRequest.peptide = request.sequence.isEmpty() ? hit->peptide : request.sequence;
    // The charge in force when the work starts, not when it was asked for.
    ionRequest.charge = selectedCharge_;
    ionRequest.ionSeries = IonSeriesOf(*hit);
    ionRequest.monoisotopic = hit->monoisotopicPrecursor != 0;
    ionRequest.modifications = set->Parameters().modificationText;
    const QString folder = set->GetDirectory();
    // The task captures copies and the receiver, not the view, so the worker thread reads no
    // member of the page.
    worker_.Start([ionRequest, folder, receiver = receiver_](WorkerTask&) {
        DisplayIonsResult result;
        result.charge = ionRequest.charge;
        // An empty results folder becomes the current directory.
        CDatabaseSearch search(QString(), folder.isEmpty() ? QStringLiteral(".") : folder);
        if (std::optional<DtaIonResult> ions = search.ShowDtaIons(ionRequest)) {
            result.ions = std::move(*ions);
            result.ionsOk = true;
        }
        result.messages = search.Messages();
        CDtaSpectrum spectrum;
        // The hit's path plus ".dta"; a failed read leaves peaks empty and the page shows no
        // spectrum.
        if (spectrum.read(ionRequest.dtaName + QStringLiteral(".dta")) ==
            CDtaSpectrum::ReadResult::Ok)
            result.peaks = spectrum.peaks();
        // Peaks in ascending m/z for the one-pass matching of the marked ions.
        std::stable_sort(result.peaks.begin(), result.peaks.end(),
                         [](const DtaPeak& a, const DtaPeak& b) { return a.mz < b.mz; });
        PostMessage(receiver, kMsgIonsReady, 0, 0, std::move(result));
    });
}

void CDisplayIonsView::takeResult(DisplayIonsResult result) {
    // The worker has already posted, so this wait only ends its thread before another may start.
    worker_.Wait();
    QApplication::restoreOverrideCursor();
    busy_ = false;
    if (pending_) {
        // A newer hit was asked for meanwhile: this result is stale.
        const Request next = *pending_;
        pending_.reset();
        startWorker(next);
        return;
    }
    // kind_ and hit_ are the latest hit set through SetDtaFile.
    CSearchResults* set = ResultSetOfKind(CZarDoc::GetDoc(), kind_);
    const SearchHitRecord* hit = set ? set->FindHit(hit_) : nullptr;

    // The ion table.
    ions_.clear();
    // ions_ was cleared above, so a failed calculation leaves no marks for the spectrum.
    if (result.ionsOk) {
        const DtaIonTable& t = result.ions.table;
        // Grows the grid to the table; rows past the table stay empty from the clear in
        // LoadDtaFile.
        FillIonsGrid(static_cast<int>(t.rows.size()));
        grid_->LockUpdate(true);
        for (std::size_t i = 0; i < t.rows.size(); ++i) {
            const DtaIonRow& row = t.rows[i];
            const int r = static_cast<int>(i) + 1;
            grid_->SetValueRange(r, 1, QString::number(row.number));
            grid_->SetValueRange(r, 2, row.residue);
            // Each ion series cell is written only when the row has that ion, e.g. 1234.5678 shows
            // as "1234.5678".
            if (row.hasA) grid_->SetValueRange(r, 3, QCFormat("%.13g", row.a));
            if (row.hasB) grid_->SetValueRange(r, 4, QCFormat("%.13g", row.b));
            if (row.hasY) grid_->SetValueRange(r, 5, QCFormat("%.13g", row.y));
            grid_->SetValueRange(r, 6, QString::number(row.fromCTerminus));
        }
        grid_->LockUpdate(false);
        ions_ = t.labels;
        precursorLabel_->setText(result.ions.precursorText);
        massTypeLabel_->setText(result.ions.massTypeText);
        // Truncated to a whole number: 1024.7 becomes 1024.0, the bound UpdateSegmentControl clips
        // residue ends to.
        precursor_ = static_cast<double>(static_cast<long long>(result.ions.precursor));
        // The cumulative residue masses the segment strip is built from.
        massList_ = t.cumulative;
    } else {
        // Nothing of the hit shown before stays beside a file that was refused.
        precursorLabel_->setText(QString::fromLatin1(kPrecursorLabel));
        massTypeLabel_->setText(QString::fromLatin1(kMassTypeLabel));
        precursor_ = 0.0;
        massList_.clear();
        segments_->SetSegmentCount(0);
        segments_->update();
    }

    // Scans and charge from the file name: "base.first.last.charge".
    firstScan_ = lastScan_ = 0;
    int charge = 0;
    if (hit) {
        const QString info = hit->fileInformation;
        const qsizetype dot = info.indexOf(QLatin1Char('.'));
        const QStringList parts = info.mid(dot + 1).trimmed().split(QLatin1Char('.'));
        long long v = 0;
        if (parts.size() > 0 && ParseInt(parts[0], v)) firstScan_ = static_cast<int>(v);
        if (parts.size() > 1 && ParseInt(parts[1], v)) lastScan_ = static_cast<int>(v);
        if (parts.size() > 2 && ParseInt(parts[2], v)) charge = static_cast<int>(v);
    }
    CZarDoc* doc = CZarDoc::GetDoc();
    firstTime_ = doc ? doc->ScanToRetentionTime(firstScan_) : 0.0;
    lastTime_ = doc ? doc->ScanToRetentionTime(lastScan_) : 0.0;
    // The combo is rebuilt to +1 up to the file's charge only when its count differs, and its
    // selection goes back to +1.
    if (charge > 0 && charge_->count() != charge) {
        charge_->clear();
        for (int z = 1; z <= charge; ++z) charge_->addItem(QStringLiteral("+%1").arg(z));
        charge_->setCurrentIndex(0);
    }
    chargeCount_ = charge;

    // The spectrum and its statistics.
    peaks_ = std::move(result.peaks);
    lowMass_ = 0.0;
    // The worker sorted the peaks by m/z, so the last one has the highest mass.
    highMass_ = peaks_.empty() ? 0.0 : peaks_.back().mz;
    FillDtaSpectrum(spectrum_, peaks_, {lowMass_, highMass_},
                    {firstScan_, lastScan_, firstTime_, lastTime_});
    // E.g. "#100-102 RT:12.34-12.50 NL: " followed by the base peak intensity in compact form.
    heading_ = QCFormat("#%d-%d RT:%.2f-%.2f NL: ", firstScan_, lastScan_, firstTime_, lastTime_) +
               FormatCompactNumber(spectrum_.header.data.dBasePeakIntensity);
    // A new hit starts unzoomed, showing the full range.
    display_.xZoomed = 0;
    display_.yZoomed = 0;
    showSpectrum();
    // Told once the page shows this hit: the box must not stand over the hit shown before.
    for (const Status& message : result.messages) ShowStatus(message);
}

void CDisplayIonsView::showSpectrum() {
    if (peaks_.empty()) {
        // No spectrum: none of its marks stay either.
        infos_.clear();
        // Without peaks the plot is marked invalid instead of being handed an empty spectrum.
        SetDataValid(false);
        Redraw();
    } else {
        HandOver("showing the spectrum", [this](CSpec& c) {
            SendSpectrumToControl(c);
            c.Call(&ISpec::put_EnableManualZoom, 1);
        });
    }
    UpdateMassScrollBar();
    // The segments follow the zoomed range when there is one, else the full range.
    UpdateSegmentControl(display_.xZoomed ? display_.xStart : lowMass_,
                         display_.xZoomed ? display_.xEnd : highMass_);
    OnZoomChanged();
}

void CDisplayIonsView::OnZoomChanged() {
    if (Owner()) Owner()->UpdateCommandUI();
}

void CDisplayIonsView::SendSpectrumToControl(CSpec& c) {
    // The marked ions, matched to their most intense peaks.
    infos_.clear();
    for (const IonLabel& ion : ions_)
        infos_.push_back(MakePeakInfo(ion.low, ion.mz, ion.high, std::clamp(ion.style, 0, 3),
                                      selectedCharge_, ion.text));
    // Ascending apex mass, as the peaks are, for the matching below; the stable sort keeps labels
    // of equal mass in their table order.
    std::stable_sort(infos_.begin(), infos_.end(),
                     [](const VXPlot_PeakInfo& a, const VXPlot_PeakInfo& b) {
                         return a.apex.dMass < b.apex.dMass;
                     });
    MatchPeakInfoApexes(infos_, spectrum_.peaks);
    SpectrumLook look;
    look.infos = &infos_;
    look.colours = kIonPens;
    look.colourCount = 4;
    // Every style but profile is drawn as sticks.
    look.style = display_.style == CVXSpecDisplay::kProfile ? CVXSpecDisplay::kProfile
                                                            : CVXSpecDisplay::kStick;
    look.titles = {QString::fromLatin1(kDefaultXAxisSpectra),
                   QString::fromLatin1(kDefaultYAxisAbsolute),
                   QString::fromLatin1(kDefaultYAxisRelative)};
    look.heading = heading_;
    SendPlotSpectrum(c, look);
}

std::unique_ptr<QMenu> CDisplayIonsView::BuildContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    AddZoomItems(menu.get(), [this](int command) { OnCommand(command); });
    ForEachCommandItem(menu.get(),
                       [this](QAction* a, int id) { a->setEnabled(IsZoomCommandEnabled(id)); });
    return menu;
}

void CDisplayIonsView::OnSelChangeCharge(int index) {
    if (index < 0) return;
    // Index 2 gives charge +3; the same hit is then reloaded for it.
    selectedCharge_ = index + 1;
    LoadDtaFile(kind_, hit_, sequenceOverride_);
    if (index < charge_->count()) charge_->setCurrentIndex(index);
}

void CDisplayIonsView::UpdateSegmentControl(double low, double high) {
    // Without a peptide there are no letters to show, so the strip keeps what it has.
    if (!segmentsInitialised_ || peptide_.isEmpty()) return;
    const std::string letters = PeptideLetters(peptide_);
    // Only residues with both a letter and a mass-list entry take part.
    const int n =
        std::min<int>(static_cast<int>(letters.size()), static_cast<int>(massList_.size()));
    // Residue i ends at its mass-list entry (never past the precursor) and starts where the
    // residue before it ended.
    std::vector<double> ends(n);
    for (int i = 0; i < n; ++i)
        ends[i] = precursor_ > 0.0 ? std::min(precursor_, massList_[i]) : massList_[i];
    auto spanOf = [&](int i, double& start, double& end) {
        start = i == 0 ? 0.0 : ends[i - 1];
        end = ends[i];
    };
    int count = 0;
    for (int i = 0; i < n; ++i) {
        double s = 0, e = 0;
        spanOf(i, s, e);
        // A residue counts only when its whole span lies in the range: with "PEP", masses 98, 227,
        // 324 and range 90 to 300, P spans 0 to 98, E 98 to 227 and the last P 227 to 324, so only
        // E is shown.
        if (s >= low && e <= high) ++count;
    }
    if (count > 0) {
        segments_->SetSegmentCount(count);
        segments_->SetRange(low, high);
        int number = 0;
        for (int i = 0; i < n; ++i) {
            double s = 0, e = 0;
            spanOf(i, s, e);
            if (s >= low && e <= high)
                segments_->SetSegment(number++, 0, s, e, QString(QLatin1Char(letters[i])));
        }
    } else {
        // No whole span fits, as when zoomed inside one residue: the first mass in range starts a
        // single segment. With range 200 to 230 above, mass 227 at index 1 gives "E" from 227 to
        // min(324, 230) = 230.
        int first = -1;
        for (int i = 0; i < n; ++i)
            if (massList_[i] >= low && massList_[i] <= high) {
                first = i;
                break;
            }
        // No mass in range leaves the strip as it was.
        if (first < 0) return;
        const double end = first + 1 < n ? std::min(massList_[first + 1], high) : high;
        segments_->SetSegmentCount(1);
        segments_->SetRange(low, high);
        segments_->SetSegment(0, 0, massList_[first], end, QString(QLatin1Char(letters[first])));
    }
    segments_->update();
}

bool CDisplayIonsView::IsCommandEnabled(int id) const {
    // The results window's Zoom menu and button ask here as its Print does.
    return id == ID_FILE_PRINT || IsZoomCommandEnabled(id);
}

bool CDisplayIonsView::PrintReport(QPrinter& printer) {
    QPainter painter;
    if (!BeginPrinting(painter, printer)) return false;
    const int dpi = printer.resolution();
    // The printable area at the printer's resolution, moved to origin 0,0 for PrintPage.
    const QRect paper = printer.pageLayout().paintRectPixels(dpi);
    PrintPage(painter, QRect(0, 0, paper.width(), paper.height()), dpi, dpi,
              printer.pageLayout().orientation() == QPageLayout::Landscape);
    return EndPrinting(painter, printer);
}

void CDisplayIonsView::OnCommand(int id) {
    if (id == ID_FILE_PRINT) {
        QPrinter& printer = ProgramPrinter();
        // An empty title falls back to "Display Ions" for the printer dialog.
        if (ChooseReportPrinter(printer, this,
                                Title().isEmpty() ? QStringLiteral("Display Ions") : Title()))
            PrintReport(printer);
        return;
    }
    RunZoomCommand(id);
}

void CDisplayIonsView::PrintPage(QPainter& painter, const QRect& page, int dpiX, int dpiY,
                                 bool landscape) {
    CSpec offscreen;
    // A separate control draws the printed spectrum, so the one on screen keeps its state; if it
    // cannot be made nothing is printed.
    if (!offscreen.Create(this, QRect(-50, -50, 25, 25), 0)) return;
    Guarded("printing", [&] {
        offscreen.Call(&ISpec::Initialize);
        SendSpectrumToControl(offscreen);
        const PrintedPage p = LayOutPrintedPage(page, dpiX, dpiY, landscape);
        const QRect r = p.plot;
        QFont font(QStringLiteral("Courier"));
        // 10 points at the printer's resolution: at 600 dpi that is 10 * 600 / 72 = 83 pixels, at
        // least 1.
        font.setPixelSize(std::max(1, 10 * dpiY / 72));
        painter.setFont(font);
        const int line = painter.fontMetrics().height();
        const int avg = painter.fontMetrics().averageCharWidth();
        CZarDoc* doc = CZarDoc::GetDoc();
        if (doc)
            doc->PrintPageFooter(painter, dtaFile_->text(), QString(), 1, 1, p.footer, dpiX, dpiY);
        int y = r.top() + line;
        painter.drawText(r.left(), y,
                         QStringLiteral("Ion series for charge: +%1").arg(selectedCharge_));
        y += line;
        painter.drawText(r.left(), y, QStringLiteral("AA   A ions     B ions     Y ions"));
        y += line;
        painter.drawText(r.left(), y, QStringLiteral("---------------------------------"));
        for (int row = 1; row <= grid_->GetRowCount(); ++row) {
            const QString aa = grid_->GetValueRowCol(row, 2);
            // Rows with no residue, such as those left over after the grid grew, are not printed.
            if (aa.isEmpty()) continue;
            y += line;
            painter.drawText(r.left(), y, aa);
            // In average character widths, under the header's columns; a value such as 1234.567
            // prints as "1234.6", and an empty or unparsable cell is skipped.
            const int offsets[3] = {4, 15, 26};
            for (int k = 0; k < 3; ++k) {
                double v = 0.0;
                const QString text = grid_->GetValueRowCol(row, 3 + k);
                if (text.isEmpty() || !ParseDouble(text, v)) continue;
                painter.drawText(r.left() + offsets[k] * avg, y, QCFormat("%6.1f", v));
            }
        }
        // The plot starts 40% down the plot area, below the ion text: with a height of 1000
        // pixels, at 400.
        const int top = r.top() + r.height() * 40 / 100;
        // The painter's address goes to Draw as both of its device handles.
        std::uintptr_t dc = reinterpret_cast<std::uintptr_t>(&painter);
        tagRECT target{r.left(), top, r.right() + 1, r.bottom() + 1};
        offscreen.Call(&ISpec::Draw, &dc, &dc, 1, &target, 0);
        if (doc) doc->PrintPageHeader(painter, p.header, dpiX, dpiY);
    });
}

QString CDisplayIonsView::DtaFileText() const {
    // The label's current text, including the reset text after a refused file.
    return dtaFile_->text();
}

QString CDisplayIonsView::PrecursorText() const {
    return precursorLabel_->text();
}

QString CDisplayIonsView::MassTypeText() const {
    return massTypeLabel_->text();
}

}  // namespace zar
