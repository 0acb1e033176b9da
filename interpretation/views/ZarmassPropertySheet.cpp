/*
 * Builds the modeless three-page sheet and routes calls from the main window and the spectrum
 * panes to its pages. OnInitDialog reshapes the button box, and place() sets the sheet beside the
 * owner window, then does so again on the first show. SetSpectrum reads mass and scan limits from
 * the run the document already holds, but only when that run's file matches. Most calls reach the
 * Calculation page while it is active and the Deconvolution page otherwise. Close goes through the
 * frame that holds the sheet.
 */
#include "interpretation/views/ZarmassPropertySheet.h"

#include "interpretation/views/ZarmassCalcPage.h"
#include "interpretation/views/ZarmassDeconvolutionPage.h"
#include "interpretation/views/ZarmassSmoothPage.h"

#include "document/TextHelpers.h"
#include "document/hub/ZarDoc.h"
#include "frame/FrameServices.h"
#include "frame/ProgramHelp.h"
#include "frame/RangeTakers.h"
#include "platform/rawfile/VRawfile.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace zar {

// The caption is "ZARMASS" only when captionId equals kCaptionId, and an empty string otherwise.
// The AddPage order below must match the Page enum (0, 1, 2) that GetActiveIndex is compared with.
CZarmassPropertySheet::CZarmassPropertySheet(int captionId, QWidget* parent, int firstPage)
    : CPropertySheetBase(captionId == kCaptionId ? QStringLiteral("ZARMASS") : QString(), parent,
                         firstPage),
      owner_(parent),
      calcPage_(new CZarmassCalcPage(this)),
      deconvPage_(new CZarmassDeconvolutionPage(this)),
      smoothPage_(new CZarmassSmoothPage(this)) {
    setObjectName(QStringLiteral("ZarmassPropertySheet"));
    setModal(false);
    AddPage(calcPage_);
    AddPage(deconvPage_);
    AddPage(smoothPage_);
    // A range zoomed in a trace reaches the Smoothing page while the sheet lives.
    RegisterTimeRangeTaker(this,
                           [this](double start, double end) { SetSmoothingScanRange(start, end); });
}

CZarmassPropertySheet::~CZarmassPropertySheet() {
    // Clears the frame's sheet only when it still points here, so a sheet that has since replaced
    // this one stays registered.
    if (CFrameServices* frame = CFrameServices::Get(); frame && frame->GetZarmassSheet() == this)
        frame->SetZarmassSheet(nullptr);
}

bool CZarmassPropertySheet::Create() {
    EnsureInitialized();
    SetActivePage(kCalculationPage);
    return true;
}

bool CZarmassPropertySheet::OnInitDialog() {
    CPropertySheetBase::OnInitDialog();
    // Each page acts by its own buttons: OK goes, Cancel becomes Close, Help opens the
    // Calculation page's topic whichever page is shown.
    QDialogButtonBox* box = ButtonBox();
    QPushButton* help = box->addButton(QDialogButtonBox::Help);
    help->setText(QStringLiteral("&Help"));
    help->setProperty("commandId", kHelpCommand);
    // Hidden once the box holds all its buttons: laying them out again shows them.
    box->button(QDialogButtonBox::Ok)->hide();
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Close"));
    connect(box, &QDialogButtonBox::helpRequested, this,
            [this] { ShowContextHelp(this, kHelpId); });
    adjustSize();
    place();
    return true;
}

void CZarmassPropertySheet::showEvent(QShowEvent* event) {
    CPropertySheetBase::showEvent(event);
    // Placed again once, on the first show, because the frame size place() reads can change when
    // the window first appears. Later shows keep wherever the user moved it.
    if (firstShow_) {
        firstShow_ = false;
        place();
    }
}

void CZarmassPropertySheet::place() {
    auto* owner = qobject_cast<QWidget*>(owner_);
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect desktop = screen->availableGeometry();
    const QSize size = frameGeometry().size();
    // Starts at the bottom-right corner of the available desktop, then pulls left to just past the
    // owner's right edge and up to its top. For a desktop 0..1919 wide, a sheet 400 wide and an
    // owner right edge of 1199, x = min(1520, 1200) = 1200. The final max keeps the left and top
    // edges on the desktop.
    int x = desktop.right() + 1 - size.width();
    int y = desktop.bottom() + 1 - size.height();
    if (owner) {
        const QRect frame = owner->frameGeometry();
        x = std::min(x, frame.right() + 1);
        y = std::min(y, frame.top());
    }
    move(std::max(desktop.left(), x), std::max(desktop.top(), y));
}

void CZarmassPropertySheet::reject() {
    // While the frame holds this sheet, Close is the frame's release and no plain reject runs. A
    // sheet the frame does not hold is rejected as an ordinary dialog.
    CFrameServices* frame = CFrameServices::Get();
    if (frame && frame->GetZarmassSheet() == this)
        frame->ReleaseZarmassSheet();
    else
        CPropertySheetBase::reject();
}

bool CZarmassPropertySheet::DestroySheetWindow() {
    hide();
    deleteLater();
    return true;
}

// ---- the run ----------------------------------------------------------------------------

void CZarmassPropertySheet::SetSpectrum(const QString& fileName, bool readInfo) {
    // The name is kept even when readInfo is false or the run cannot be read, and the pages then
    // keep their old ranges. The run's limits go in twice, as both the spectrum range and the
    // chosen range.
    rawFileName_ = fileName;
    if (!readInfo || !loadRawFileInfo()) return;
    calcPage_->SetSpectrumRanges(massLow_, massHigh_, massLow_, massHigh_);
    deconvPage_->SetSpectrumRanges(massLow_, massHigh_, massLow_, massHigh_);
}

bool CZarmassPropertySheet::loadRawFileInfo() {
    // Returns false, leaving masses and scan limits as they were, for an empty name, no document
    // or run, a closed run, or a run whose file is not rawFileName_ (QFileInfo compares the
    // paths).
    if (rawFileName_.isEmpty()) return false;
    CZarDoc* doc = CZarDoc::GetDoc();
    VRawfile* run = doc ? doc->GetRawFile() : nullptr;
    // The document's reader holds the run; the sheet reads it, never opens another file on it.
    if (!run || !run->isOpen() || QFileInfo(run->fileName()) != QFileInfo(rawFileName_))
        return false;
    // Mass limits are rounded to 0.001 before the pages see them.
    massLow_ = RoundTo001(run->lowMass());
    massHigh_ = RoundTo001(run->highMass());
    smoothPage_->SetScanLimits(run->firstScan(), run->lastScan());
    return true;
}

void CZarmassPropertySheet::SetOwnerView(QLabel* mwText) {
    mwTextWindow_ = mwText;
}

void CZarmassPropertySheet::SetMwText(const QString& text) {
    mwText_ = text;
    if (mwTextWindow_) mwTextWindow_->setText(text);
}

void CZarmassPropertySheet::ClearMassGrids() {
    calcPage_->ClearMassGrid();
    deconvPage_->ClearMassGrid();
}

// ---- forwarding to the active page ------------------------------------------------------

bool CZarmassPropertySheet::IsCalculationPageActive() const {
    return GetActiveIndex() == kCalculationPage;
}

bool CZarmassPropertySheet::IsDeconvolutionPageActive() const {
    return GetActiveIndex() == kDeconvolutionPage;
}

// Any page but Calculation, the Smoothing page included, sends the mass to the Deconvolution page.
void CZarmassPropertySheet::SetSelectedMass(double mass) {
    if (IsCalculationPageActive())
        calcPage_->SetSelectedMass(mass);
    else
        deconvPage_->SetSelectedMass(mass);
}

void CZarmassPropertySheet::DropRunningWork() {
    if (deconvPage_) deconvPage_->DropRunningTransform();
}

void CZarmassPropertySheet::SetTrackedMassRange(double low, double high) {
    if (IsCalculationPageActive())
        calcPage_->SetTrackedMassRange(low, high);
    else
        deconvPage_->SetTrackedMassRange(low, high);
}

void CZarmassPropertySheet::EnableCalculation() {
    if (IsCalculationPageActive()) {
        // The Calculation page gets the count of its values; the Deconvolution page gets 1 when it
        // has any value and 0 otherwise.
        calcPage_->EnableCalculation(calcPage_->CountValues());
    } else {
        deconvPage_->EnableCalculation(deconvPage_->CountValues() > 0 ? 1 : 0);
    }
}

void CZarmassPropertySheet::SetCappedValue(int n) {
    if (IsCalculationPageActive())
        calcPage_->SetCappedValue(n);
    else
        deconvPage_->SetCappedValue(n);
}

void CZarmassPropertySheet::SetSmoothingScanRange(double startTime, double endTime) {
    // Ranges that arrive while another page is shown are dropped, not kept for later.
    if (GetActiveIndex() != kSmoothingPage) return;
    CZarDoc* doc = CZarDoc::GetDoc();
    VRawfile* run = doc ? doc->GetRawFile() : nullptr;
    int first = 0, last = 0;
    // The full scans of the range are averaged.
    if (!run || !run->scanRangeForTimes(startTime, endTime, 1, first, last)) return;
    // Ordered so that a range taken right to left still gives first <= last.
    smoothPage_->SetScanRange(std::min(first, last), std::max(first, last));
}

bool CZarmassPropertySheet::ApplySmoothingSettings() {
    return smoothPage_->ApplySmoothingSettings();
}

void CZarmassPropertySheet::EnableDeconvolutionButtons() {
    deconvPage_->EnableButtons(true);
}

void CZarmassPropertySheet::RunSelectedTransform() {
    deconvPage_->StartSelectedTransform();
}

}  // namespace zar
