/*
 * Builds the spectrum pane's tool bar of two actions, Previous Scan and Next Scan, each re-emitted
 * as commandTriggered with its command id. The pane enables them by passing a predicate to
 * OnIdleUpdateCmdUI, and Button maps a command id back to its action.
 */
#include "frame/plotwrappers/SpecToolBar.h"

#include <QAction>
#include <QIcon>
#include <QStyle>

namespace zar {
namespace {

// The style's arrows, looked up once (in the icon theme's folders): every spectrum pane of every
// layout makes a bar, and a run's open made several at once.
const QIcon& ArrowIcon(const QStyle& style, QStyle::StandardPixmap arrow) {
    // Function-local statics: the icons are made from the style of the first bar built and reused
    // by every later bar, whatever style that bar has, and live for the program's life.
    static const QIcon* const left = new QIcon(style.standardIcon(QStyle::SP_ArrowLeft));
    static const QIcon* const right = new QIcon(style.standardIcon(QStyle::SP_ArrowRight));
    return arrow == QStyle::SP_ArrowLeft ? *left : *right;
}

}  // namespace

CSpecToolBar::CSpecToolBar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("CSpecToolBar"));
    setIconSize(QSize(16, 15));
    setMovable(false);
    previous_ =
        addAction(ArrowIcon(*style(), QStyle::SP_ArrowLeft), QStringLiteral("Previous Scan"));
    previous_->setToolTip(QStringLiteral("Show previous scan"));
    previous_->setStatusTip(QStringLiteral("Show previous scan"));
    next_ = addAction(ArrowIcon(*style(), QStyle::SP_ArrowRight), QStringLiteral("Next Scan"));
    next_->setToolTip(QStringLiteral("Show next scan"));
    next_->setStatusTip(QStringLiteral("Show next scan"));
    connect(previous_, &QAction::triggered, this, [this] { emit commandTriggered(kPreviousScan); });
    connect(next_, &QAction::triggered, this, [this] { emit commandTriggered(kNextScan); });
}

// Any id other than the two commands gives null.
QAction* CSpecToolBar::Button(int command) const {
    if (command == kPreviousScan) return previous_;
    if (command == kNextScan) return next_;
    return nullptr;
}

bool CSpecToolBar::OnIdleUpdateCmdUI(const std::function<bool(int)>& enabled) {
    // A hidden or unparented bar, or an empty predicate, leaves the buttons as they are and
    // reports false.
    if (!isVisible() || !parentWidget() || !enabled) return false;
    previous_->setEnabled(enabled(kPreviousScan));
    next_->setEnabled(enabled(kNextScan));
    return true;
}

}  // namespace zar
