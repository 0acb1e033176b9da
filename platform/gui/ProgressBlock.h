#pragma once
// The block every window of long work shows: a status line, a progress bar over 0..100 and a
// Cancel button under them that rejects the dialog. A progress window derives from its dialog
// class and from this block, which lays itself out in that dialog; each window keeps its own
// caption and its own way of hearing its work.

#include <QString>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zar {

class CProgressBlock {
  public:
    QLabel* StatusText() const { return status_; }
    QProgressBar* ProgressBar() const { return progress_; }
    QPushButton* CancelButton() const { return cancel_; }

    CProgressBlock(const CProgressBlock&) = delete;
    CProgressBlock& operator=(const CProgressBlock&) = delete;

  protected:
    // Lays the block out in `dialog` (the deriving window itself, which owns the widgets) and
    // gives the window its caption. The window is modeless until it says otherwise.
    CProgressBlock(QDialog& dialog, const QString& caption);
    ~CProgressBlock() = default;

    // The work's report: its status line (laid out again only when it changes) and its share
    // done, kept within 0..100.
    void ShowStatusText(const QString& text);
    void ShowProgress(int percent);
    // A new piece of work: no text, an empty bar.
    void ResetProgress();

    QLabel* const status_;
    QProgressBar* const progress_;
    QPushButton* const cancel_;
};

}  // namespace zar
