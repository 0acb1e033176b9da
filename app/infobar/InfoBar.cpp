/*
 * CInfoBar is a sheet bar holding three pages: dta_, msn_ and zarmass_. Its setters forward the
 * main window's updates to those page members unchanged. Create names the section for stored
 * sizes, builds the bar at DefaultSize and sets a minimum size once the stored size is loaded. It
 * then hands the bar to the frame. CreateInfoBar deletes the bar and returns null when Create
 * fails.
 */
#include "app/infobar/InfoBar.h"

#include "app/MainFrame.h"
#include "app/infobar/InfoBarBitmaps.h"
#include "app/infobar/ResizableSheet.h"

#include <QApplication>
#include <QFontMetrics>

#include <algorithm>

namespace zar {
namespace {

// The mask colour passed with the page bitmaps to the sheet's image list.
const QColor kMaskColour(255, 0, 255);

}  // namespace

CInfoBar::CInfoBar(QWidget* parent) : CSheetDlgBar(parent) {
    setObjectName(QStringLiteral("InfoBar"));
}

CInfoBar::~CInfoBar() {
    DestroySheet();
}

QSize CInfoBar::TemplateSize() {
    // A dialog unit is a quarter of the font's average character width across and an eighth
    // of its height down.
    const QFontMetrics metrics(QApplication::font());
    // For example, a template 200 units wide with a 7-pixel average character width gives 200 × 7
    // / 4 = 350 pixels.
    return QSize(kTemplateWidth * metrics.averageCharWidth() / 4,
                 kTemplateHeight * metrics.height() / 8);
}

QSize CInfoBar::DefaultSize() {
    const QSize size = TemplateSize();
    // The bar keeps 9 pixels for its splitter side and margins (GetInsideRect).
    return {std::max(size.width(), CMSnListPage::SheetWidthForNames() + 9), size.height()};
}

bool CInfoBar::Create(CMainFrame& frame) {
    SetSection(QStringLiteral("InfoBarSize"));
    if (!CSheetDlgBar::Create(&frame, DefaultSize(), false)) return false;
    setWindowTitle(QStringLiteral("Info Bar"));
    // After the sizes were loaded: a stored size below the minimum stands.
    SetMinimumSize(kMinimumSize, kMinimumSize);
    // The frame owns the bar from here on: the bar lives as long as the frame.
    frame.SetInfoBar(this);
    return true;
}

void CInfoBar::AddPages(CResizableSheet& sheet) {
    const int active = sheet.GetActiveIndex();
    // Pages are removed from the last one down, so each index stays valid. They are then added
    // again in the order of their images, and the old active index is kept if it is still in
    // range, else page 0.
    for (int i = sheet.GetPageCount() - 1; i >= 0; --i) sheet.RemovePage(i);
    sheet.SetImageList({kBitmapDtaFiles, kBitmapMSnBrowser, kBitmapZarmassResults}, 16, 16,
                       kMaskColour);
    sheet.AddPage(&dta_, 0);
    sheet.AddPage(&msn_, 1);
    sheet.AddPage(&zarmass_, 2);
    sheet.SetActivePage(active >= 0 && active < sheet.GetPageCount() ? active : 0);
}

void CInfoBar::ShowPage(int page) {
    // Page numbers kDtaFilesPage to kZarmassResultsPage map to sheet indices by subtracting
    // kDtaFilesPage; other numbers, or a bar without a sheet, are ignored.
    if (CResizableSheet* sheet = GetSheet();
        sheet && page >= kDtaFilesPage && page <= kZarmassResultsPage)
        sheet->SetActivePage(page - kDtaFilesPage);
}

void CInfoBar::SetDtaCount(int count) {
    dta_.SetCount(count);
}
void CInfoBar::ClearDtaListPage() {
    dta_.ClearList();
}
void CInfoBar::SetDtaList(int row, const QString& name) {
    dta_.SetEntry(row, name);
}
void CInfoBar::SetDtaInfo(int row, double time) {
    dta_.SetTime(row, time);
}
void CInfoBar::SetDtaRows(const DtaListRows& rows) {
    dta_.SetEntries(rows);
}
void CInfoBar::SetZarmassInfo(int row, double mz) {
    zarmass_.SetMz(row, mz);
}
void CInfoBar::SetZarmassResults(int row, int charge) {
    zarmass_.SetCharge(row, charge);
}
void CInfoBar::ClearZarmassPage() {
    zarmass_.ClearList();
}
QLabel* CInfoBar::ZarmassAverageMwText() {
    return zarmass_.AverageMwText();
}

void CInfoBar::RefreshDtaListPage() {
    dta_.Refresh();
}
void CInfoBar::RefreshZarmassPage() {
    zarmass_.Refresh();
}
void CInfoBar::UpdateMSnListPage() {
    msn_.Refresh();
}
void CInfoBar::UpdateMSnTimeRange(double start, double end) {
    msn_.Update(start, end);
}
void CInfoBar::ParseScanList() {
    msn_.ParseScanList();
}
void CInfoBar::ForgetRunPicks() {
    msn_.ForgetPicks();
}

// Each page's own refresh runs; the dta page clears now or on its next activation, as its Refresh
// decides.
void CInfoBar::Reset() {
    RefreshZarmassPage();
    RefreshDtaListPage();
    UpdateMSnListPage();
}

CInfoBar* CreateInfoBar(CMainFrame& frame) {
    auto* bar = new CInfoBar(&frame);
    // On failure the bar is never handed to the frame, so it is deleted here.
    if (!bar->Create(frame)) {
        delete bar;
        return nullptr;
    }
    return bar;
}

}  // namespace zar
