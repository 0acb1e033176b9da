/*
 * A left-docked bar with no title or dock features, whose client widget carries a splitter strip
 * along its right edge that the user drags to set the bar's width. An event filter on the client
 * feeds paint, resize, mouse and leave events to the helpers here. Hovering the strip shows a
 * resize cursor, and a left press starts a drag that moves a rubber-band tracker. Release stores
 * the new docked width and applies it as the client's fixed width. Create records the frame and
 * default size, reads stored sizes from the profile section when one is set, then docks the bar;
 * the destructor writes them back.
 */
#include "app/infobar/ResizeDlgBar.h"

#include "app/infobar/ProfileSettings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include <algorithm>

namespace zar {
namespace {

// The frame keeps at least this much of its width for its view.
constexpr int kFrameViewReserve = 100;

int clampStored(int value, int low, int high) {
    return std::clamp(value, low, high);
}

}  // namespace

// An empty title widget with zero margins replaces the standard title bar, so the bar shows no
// caption or buttons.
CResizeDlgBar::CResizeDlgBar(QWidget* parent) : QDockWidget(parent), client_(new QWidget(this)) {
    // No title and no features: the bar stays docked where the frame put it.
    auto* title = new QWidget(this);
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    setTitleBarWidget(title);
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setAllowedAreas(Qt::LeftDockWidgetArea);
    client_->setObjectName(QStringLiteral("BarClient"));
    client_->setMouseTracking(true);
    // Every client event reaches eventFilter first, which is how the splitter gets painted and
    // dragged.
    client_->installEventFilter(this);
    setWidget(client_);
}

CResizeDlgBar::~CResizeDlgBar() {
    client_->removeEventFilter(this);
    // Writing the sizes here keeps a dragged width for the next run, but only when a profile
    // section is set.
    SaveSizes();
}

// Both sizes start at defaultSize. LoadSizes runs before docking and before applyDockedWidth, so a
// stored width wins over the default. A null frame returns false and changes nothing.
bool CResizeDlgBar::Create(QMainWindow* frame, QSize defaultSize, bool changeFlag) {
    if (!frame) return false;
    frame_ = frame;
    if (parentWidget() != frame) setParent(frame);
    docked_ = defaultSize;
    floating_ = defaultSize;
    changeFlag_ = changeFlag;
    LoadSizes();
    frame->addDockWidget(Qt::LeftDockWidgetArea, this);
    applyDockedWidth();
    return true;
}

void CResizeDlgBar::LoadSizes() {
    // With no section, nothing is read and the sizes given to Create stand.
    if (section_.isEmpty()) return;
    const auto read = [this](const char* name, int current) {
        // The current size is passed as the fallback, and every value read is clamped to
        // kDefaultMinimum..kDefaultMaximum.
        return clampStored(GetProfileInt(section_, QString::fromLatin1(name), current),
                           kDefaultMinimum, kDefaultMaximum);
    };
    floating_.setWidth(read("FloatSizeCX", floating_.width()));
    floating_.setHeight(read("FloatSizeCY", floating_.height()));
    docked_.setWidth(read("DockSizeCX", docked_.width()));
    docked_.setHeight(read("DockSizeCY", docked_.height()));
}

void CResizeDlgBar::SaveSizes() const {
    if (section_.isEmpty()) return;
    WriteProfileInt(section_, QStringLiteral("FloatSizeCX"), floating_.width());
    WriteProfileInt(section_, QStringLiteral("FloatSizeCY"), floating_.height());
    WriteProfileInt(section_, QStringLiteral("DockSizeCX"), docked_.width());
    WriteProfileInt(section_, QStringLiteral("DockSizeCY"), docked_.height());
}

void CResizeDlgBar::applyDockedWidth() {
    int width = docked_.width();
    // A size stored on a wider screen must not push the frame past the screen.
    if (frame_ && frame_->width() - kFrameViewReserve > minimum_.width())
        width = std::min(width, frame_->width() - kFrameViewReserve);
    client_->setFixedWidth(width);
}

bool CResizeDlgBar::GetInsideRect(QRect& rect) const {
    if (!frame_) return false;
    // Docked at the left: the splitter side gives up 5 pixels, then 2 all round.
    rect = QRect(0, 0, client_->width() - 5, client_->height()).adjusted(2, 2, -2, -2);
    return true;
}

QRect CResizeDlgBar::GetSplitterRect() const {
    // The strip's left edge sits kSplitterInset pixels in from the client's right edge.
    return QRect(client_->width() - kSplitterInset, 0, kSplitterWidth, client_->height());
}

int CResizeDlgBar::SizeForTracker(const QRect& tracker) const {
    // This inverts GetSplitterRect: a tracker whose left edge is at x means a client width of x +
    // kSplitterInset.
    return tracker.left() + kSplitterInset;
}

bool CResizeDlgBar::IsSplitterPosValid(const QRect& tracker) const {
    const int size = SizeForTracker(tracker);
    // Both bounds are strict, so a width equal to the minimum or the maximum is refused.
    return size > minimum_.width() && size < maximum_.width();
}

bool CResizeDlgBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != client_) return QDockWidget::eventFilter(watched, event);
    switch (event->type()) {
        // Paint and Resize fall through to the base filter, so the client still gets them. The
        // strip is drawn before the client's own paint handler runs.
        case QEvent::Paint:
            paintSplitter();
            break;
        case QEvent::Resize:
            ResizeContents();
            break;
        case QEvent::MouseMove:
            // Moves arrive with no button held because mouse tracking is on. Mouse events are
            // consumed here, while other buttons pass through.
            mouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
            buttonDown(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
            buttonUp(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        case QEvent::Leave:
            // Only the hover state is reset; a drag in progress goes on when the pointer leaves.
            if (dragState_ == kOverSplitter) {
                dragState_ = kIdle;
                client_->unsetCursor();
            }
            break;
        default:
            break;
    }
    return QDockWidget::eventFilter(watched, event);
}

void CResizeDlgBar::paintSplitter() {
    QPainter p(client_);
    const QRect strip = GetSplitterRect();
    const QPalette& pal = client_->palette();
    // Light on the top and left edges and dark on the bottom and right make the strip look raised.
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(strip.topLeft(), strip.bottomLeft());
    p.drawLine(strip.topLeft(), strip.topRight());
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(strip.topRight(), strip.bottomRight());
    p.drawLine(strip.bottomLeft(), strip.bottomRight());
}

void CResizeDlgBar::mouseMove(const QPoint& pos) {
    // Any state ordered before kDraggingWidth counts as not dragging: the strip is recomputed and
    // the cursor follows whether the pointer is over it.
    if (dragState_ < kDraggingWidth) {
        splitter_ = GetSplitterRect();
        if (splitter_.contains(pos)) {
            dragState_ = kOverSplitter;
            client_->setCursor(Qt::SizeHorCursor);
        } else if (dragState_ == kOverSplitter) {
            dragState_ = kIdle;
            client_->unsetCursor();
        }
        return;
    }
    // The tracker stays at its last valid place.
    QRect moved = splitter_;
    // dragOffset_ keeps the grab point. Pressing 3 pixels right of the strip's left edge gives -3,
    // so a move to x=250 puts the tracker at 247.
    moved.moveLeft(pos.x() + dragOffset_);
    // A position outside the valid range leaves splitter_ at its last valid place.
    if (IsSplitterPosValid(moved)) splitter_ = moved;
    showTracker();
}

void CResizeDlgBar::buttonDown(const QPoint& pos) {
    splitter_ = GetSplitterRect();
    if (!splitter_.contains(pos)) {
        dragState_ = kIdle;
        return;
    }
    // The bar docks only at the left edge, so only its width is dragged.
    dragState_ = kDraggingWidth;
    dragOffset_ = splitter_.left() - pos.x();
    // Recorded so that release can tell a plain click from a drag.
    buttonDown_ = pos;
    showTracker();
}

void CResizeDlgBar::buttonUp(const QPoint& pos) {
    if (dragState_ != kDraggingWidth) {
        dragState_ = kIdle;
        return;
    }
    if (tracker_) tracker_->hide();
    // The width is stored even for a click without movement.
    docked_.setWidth(SizeForTracker(splitter_));
    // With changeFlag set, the floating width follows the docked one.
    if (changeFlag_) floating_.setWidth(docked_.width());
    // The pointer is still over the strip, so the hover state resumes.
    dragState_ = kOverSplitter;
    // A release at the press point skips the relayout.
    if (pos == buttonDown_) return;
    // The new width is applied first; then the contents are refitted to it and the strip is
    // repainted.
    applyDockedWidth();
    ResizeContents();
    client_->update();
}

void CResizeDlgBar::showTracker() {
    // Hosting the tracker on the frame lets it be drawn outside the client's bounds; mapTo
    // converts the strip's client coordinates.
    QWidget* host = frame_ ? static_cast<QWidget*>(frame_) : client_;
    // The tracker is created on first use and reused for later drags.
    if (!tracker_) tracker_ = new QRubberBand(QRubberBand::Line, host);
    tracker_->setGeometry(QRect(client_->mapTo(host, splitter_.topLeft()), splitter_.size()));
    tracker_->show();
    tracker_->raise();
}

}  // namespace zar
