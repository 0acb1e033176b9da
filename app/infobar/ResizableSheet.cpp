/*
 * Holds the Info Bar's pages as tabs that show an image and keep the page's title as a tooltip.
 * images_ holds the icons drawn by LoadInfoBarBitmap. pageImages_ holds each tab's image index in
 * tab order, so that a later SetImageList can fit the icons to tabs added before it. FixedTabBar
 * gives every tab one size while the sheet asks for fixed-width tabs. Selecting a tab has the page
 * make its window first and then tells it it is active.
 */
#include "app/infobar/ResizableSheet.h"

#include "app/infobar/InfoBarBitmaps.h"
#include "app/infobar/SheetPage.h"

#include <QBitmap>
#include <QTabBar>

#include <algorithm>

namespace zar {
namespace {

// A tab bar whose tabs all take the sheet's fixed tab size.
class FixedTabBar : public QTabBar {
  public:
    explicit FixedTabBar(const CResizableSheet* sheet) : sheet_(sheet) {}

  protected:
    QSize tabSizeHint(int index) const override {
        const QSize natural = QTabBar::tabSizeHint(index);
        // The style's own size is used while fixed-width tabs are off.
        if (!sheet_->FixedWidthTabs()) return natural;
        // Every tab the same size; the style may need more room than the image for its frame.
        return sheet_->FixedTabSize().expandedTo(natural);
    }
    // Tabs never shrink below the fixed size; a narrow bar gets scroll buttons instead.
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

  private:
    const CResizableSheet* sheet_;
};

}  // namespace

CResizableSheet::CResizableSheet(const QString& caption, QWidget* parent, int selectPage)
    : QTabWidget(parent), selectPage_(selectPage) {
    setObjectName(caption);
    setTabBar(new FixedTabBar(this));
    // One row of tabs that scrolls when the bar is narrow.
    setUsesScrollButtons(true);
    setDocumentMode(false);
    setIconSize(imageSize_);
    connect(this, &QTabWidget::currentChanged, this, &CResizableSheet::activated);
}

QSize CResizableSheet::FixedTabSize() const {
    // Both sides derive from the image's width, so a 16 px wide image gives 22 x 18 tabs whatever
    // its height.
    return QSize(imageSize_.width() + 6, imageSize_.width() + 2);
}

void CResizableSheet::SetImageList(const std::vector<int>& bitmapIds, int cx, int cy, QColor mask) {
    images_.clear();
    for (int id : bitmapIds) {
        QPixmap pixmap = LoadInfoBarBitmap(id, QSize(cx, cy));
        // Pixels of the mask colour become transparent.
        if (!pixmap.isNull()) pixmap.setMask(pixmap.createMaskFromColor(mask, Qt::MaskInColor));
        // An id without an image still takes its place, so image indexes keep matching bitmapIds.
        images_.push_back(pixmap.isNull() ? QIcon() : QIcon(pixmap));
    }
    imageSize_ = QSize(cx, cy);
    setIconSize(imageSize_);
    ApplyTabImages();
    // The tabs' size hints changed with the image size, so the bar lays them out again.
    tabBar()->updateGeometry();
}

int CResizableSheet::AddPage(CSheetPage* page, unsigned image) {
    if (!page) return -1;
    const int existing = GetPageIndex(page);
    // A page already added keeps its tab and gets no second image entry.
    if (existing >= 0) return existing;
    pageImages_.push_back(image);
    const int index = addTab(page, QString());
    setTabToolTip(index, page->windowTitle());
    // kNoImage, or an index beyond the images loaded, leaves the tab without an icon. The index is
    // still kept in pageImages_.
    if (image != kNoImage && image < images_.size()) setTabIcon(index, images_[image]);
    if (index == selectPage_) setCurrentIndex(index);
    return index;
}

void CResizableSheet::RemovePage(int index) {
    if (index < 0 || index >= count()) return;
    removeTab(index);
    // Erased at the same index so pageImages_ stays parallel to the tabs.
    pageImages_.erase(pageImages_.begin() + index);
}

void CResizableSheet::ApplyTabImages() {
    for (int i = 0; i < count(); ++i) {
        const unsigned image = pageImages_[static_cast<size_t>(i)];
        if (image != kNoImage && image < images_.size()) setTabIcon(i, images_[image]);
    }
}

void CResizableSheet::SetActivePage(int index) {
    if (index < 0 || index >= count()) return;
    if (index != currentIndex()) setCurrentIndex(index);
}

CSheetPage* CResizableSheet::GetPage(int index) const {
    // Null for an index without a tab, or for a tab that is not a CSheetPage.
    return qobject_cast<CSheetPage*>(widget(index));
}

int CResizableSheet::GetPageIndex(const CSheetPage* page) const {
    for (int i = 0; i < count(); ++i)
        if (widget(i) == page) return i;
    return -1;
}

unsigned CResizableSheet::ImageOfPage(int index) const {
    if (index < 0 || index >= static_cast<int>(pageImages_.size())) return kNoImage;
    return pageImages_[static_cast<size_t>(index)];
}

void CResizableSheet::activated(int index) {
    CSheetPage* page = GetPage(index);
    if (!page) return;
    // The window is made before OnSetActive, so the page has its controls when told it is active.
    // Qt also emits currentChanged when the first tab is added.
    page->CreatePageWindow();
    page->OnSetActive();
}

}  // namespace zar
