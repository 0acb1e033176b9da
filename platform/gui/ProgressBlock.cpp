/*
 * Builds a status label, a 0..100 bar and a Cancel button as children of the given dialog, which
 * owns and deletes them, and lets the deriving window update them.
 */
#include "platform/gui/ProgressBlock.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zar {

CProgressBlock::CProgressBlock(QDialog& dialog, const QString& caption)
    : status_(new QLabel(&dialog)),
      progress_(new QProgressBar(&dialog)),
      cancel_(new QPushButton(QStringLiteral("&Cancel"), &dialog)) {
    dialog.setWindowTitle(caption);
    dialog.setModal(false);
    status_->setMinimumWidth(320);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(status_);
    layout->addWidget(progress_);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    // Cancel goes through the dialog's reject, so a window that overrides reject hears it there.
    QObject::connect(cancel_, &QPushButton::clicked, &dialog, &QDialog::reject);
}

void CProgressBlock::ShowStatusText(const QString& text) {
    if (status_->text() != text) status_->setText(text);
}

void CProgressBlock::ShowProgress(int percent) {
    // A report of 130 shows as 100, one of -5 as an empty bar.
    progress_->setValue(std::clamp(percent, 0, 100));
}

void CProgressBlock::ResetProgress() {
    status_->clear();
    progress_->setValue(0);
}

}  // namespace zar
