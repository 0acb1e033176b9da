#include "search/views/SearchProgressDlg.h"

#include "document/ZarMessages.h"
#include "platform/core/Numbers.h"
#include "platform/messages/Messages.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace zar {

namespace {

// Minutes and seconds of a time, each shown as 0 unless the time is above 0.
QString MinutesSeconds(const char* format, double seconds) {
    const long long whole = static_cast<long long>(seconds);
    const int minutes = seconds > 0.0 ? static_cast<int>(seconds / 60.0) : 0;
    const int rest = seconds > 0.0 ? static_cast<int>(whole % 60) : 0;
    return QCFormat(format, minutes, rest);
}

}  // namespace

CSearchProgressDlg::CSearchProgressDlg(QWidget* owner, bool peptideMapping)
    : QDialog(owner),
      owner_(owner),
      peptideMapping_(peptideMapping),
      dtaText_(new QLabel(QStringLiteral("Create Dta"), this)),
      searchText_(new QLabel(QStringLiteral("Search time"), this)),
      totalText_(new QLabel(QStringLiteral("Total time"), this)),
      remainingText_(new QLabel(QStringLiteral("Remaining time:  0"), this)),
      summaryText_(new QLabel(this)),
      dtaBar_(new QProgressBar(this)),
      databaseBar_(new QProgressBar(this)),
      filesBar_(new QProgressBar(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setObjectName(QStringLiteral("SearchProgressDlg"));
    auto* layout = new QGridLayout(this);
    int row = 0;
    for (auto [label, bar] : {std::pair<QLabel*, QProgressBar*>{dtaText_, dtaBar_},
                              {searchText_, databaseBar_},
                              {totalText_, filesBar_}}) {
        bar->setTextVisible(false);
        bar->setMinimumWidth(320);
        layout->addWidget(label, row++, 0);
        layout->addWidget(bar, row++, 0);
        // What the extraction wrote and dropped stands under its bar.
        if (bar == dtaBar_) layout->addWidget(summaryText_, row++, 0);
    }
    summaryText_->setObjectName(QStringLiteral("ExtractionSummary"));
    summaryText_->hide();
    // The search's clock, unless a test gives its own.
    clock_ = [this] { return searchClock_.isValid() ? searchClock_.elapsed() / 1000.0 : 0.0; };
    layout->addWidget(remainingText_, row++, 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSearchProgressDlg::OnCancel);
    layout->addWidget(buttons, row, 0, Qt::AlignCenter);
    for (QProgressBar* bar : {dtaBar_, databaseBar_, filesBar_}) bar->setRange(0, 100);
}

bool CSearchProgressDlg::Create() {
    setWindowTitle(peptideMapping_ ? QStringLiteral("Peptide Mapping Progress")
                                   : QStringLiteral("TurboSORVEX Progress"));
    databaseBar_->setRange(0, databaseRange_ & 0xFFFF);
    filesBar_->setRange(0, filesRange_ & 0xFFFF);
    // No estimate before the first file is searched: 0 would say the search is as good as done.
    SetText(kRemainingTextId, QString::fromLatin1(kNoEstimateText));
    adjustSize();
    // Centred on the window the user works in.
    if (const QWindow* window = QGuiApplication::focusWindow())
        move(window->geometry().center() - rect().center());
    else if (owner_)
        move(owner_->window()->geometry().center() - rect().center());
    return true;
}

void CSearchProgressDlg::SetText(int id, const QString& text) {
    QLabel* label = id == kDtaTextId         ? dtaText_
                    : id == kSearchTextId    ? searchText_
                    : id == kTotalTextId     ? totalText_
                    : id == kRemainingTextId ? remainingText_
                    : id == kSummaryTextId   ? summaryText_
                                             : nullptr;
    if (label) label->setText(text);
}

QString CSearchProgressDlg::Text(int id) const {
    const QLabel* label = id == kDtaTextId         ? dtaText_
                          : id == kSearchTextId    ? searchText_
                          : id == kTotalTextId     ? totalText_
                          : id == kRemainingTextId ? remainingText_
                          : id == kSummaryTextId   ? summaryText_
                                                   : nullptr;
    return label ? label->text() : QString();
}

QProgressBar* CSearchProgressDlg::Bar(int id) const {
    return id == kDtaBarId        ? dtaBar_
           : id == kDatabaseBarId ? databaseBar_
           : id == kFilesBarId    ? filesBar_
                                  : nullptr;
}

int CSearchProgressDlg::BarValue(int id) const {
    const QProgressBar* bar = Bar(id);
    return bar ? bar->value() : 0;
}

int CSearchProgressDlg::BarMaximum(int id) const {
    const QProgressBar* bar = Bar(id);
    return bar ? bar->maximum() : 0;
}

void CSearchProgressDlg::SetDtaName(QString& name) {
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0) return;
    if (name.size() > 3) name.chop(3);
    SetText(kDtaTextId, QStringLiteral("Create dta - %1").arg(name.mid(dot)));
    ++fileCount_;
}

void CSearchProgressDlg::SetDtaRange(int n) {
    if (n < 1) return;
    dtaRange_ = n;
    dtaBar_->setRange(0, n);
}

void CSearchProgressDlg::SetDtaProgress(int position) {
    dtaBar_->setValue(position == -1 ? dtaRange_ : position);
}

void CSearchProgressDlg::SetExtractionSummary(const QStringList& lines) {
    summaryText_->setText(lines.join(QLatin1Char('\n')));
    summaryText_->setVisible(!lines.isEmpty());
    adjustSize();
}

void CSearchProgressDlg::ShowStep(const QString& text, int percent) {
    if (!text.isEmpty()) SetText(kDtaTextId, text);
    if (percent >= 0) dtaBar_->setValue(std::min(percent * dtaRange_ / 100, dtaRange_));
}

void CSearchProgressDlg::SetFileCount(int n) {
    fileCount_ = n;
    averageSeconds_ = 0.0;
    totalSeconds_ = 0.0;
    filesDone_ = 0;
    firstDoneClock_ = -1.0;
    firstDoneSeconds_ = 0.0;
    searchClock_.invalidate();
    clockStart_ = -1.0;
}

double CSearchProgressDlg::clockSeconds() const {
    return clockStart_ < 0.0 ? -1.0 : clock_() - clockStart_;
}

void CSearchProgressDlg::SetSearchFile(int index) {
    if (filesStarted_ == 0) SetText(kDtaTextId, QStringLiteral("Create dta - Done!"));
    if (!searchClock_.isValid()) searchClock_.start();
    if (clockStart_ < 0.0) clockStart_ = clock_();
    filesStarted_ = index + 1;
    SetText(kSearchTextId, QCFormat("Searching database (%d of %d)", index + 1, fileCount_));
}

void CSearchProgressDlg::SetDatabaseProgress(int n) {
    databasePosition_ = n;
    // Nothing to scale by until the launcher has set the scale.
    if (databaseScale_ == 0) return;
    const double position = static_cast<double>(n) / databaseScale_ * 100.0;
    databaseBar_->setValue(static_cast<std::int16_t>(static_cast<int>(position)));
}

double CSearchProgressDlg::searchSeconds() const {
    // The clock counts once a whole second has passed: before that the reported times stand.
    const double measured = std::max(clockSeconds(), 0.0);
    return measured >= 1.0 ? std::max(totalSeconds_, measured) : totalSeconds_;
}

double CSearchProgressDlg::SecondsPerFile() const {
    // The pace of the files after the first, by the clock: the first file carries the start of
    // the search (the program's start, the reading of its database), and the whole seconds the
    // program reports per file are too coarse for files of a few milliseconds (a file that
    // crosses a second counts one second, the others none). This departs from the average of the
    // whole seconds of all files so far, which made a search of a few seconds say "25 m" partway.
    if (filesDone_ >= 2) {
        const int after = filesDone_ - 1;
        const double now = clockSeconds();
        if (now >= 0.0 && firstDoneClock_ >= 0.0 && now > firstDoneClock_)
            return (now - firstDoneClock_) / after;
        // No time has passed by the clock: the reported seconds are all there is.
        return (totalSeconds_ - firstDoneSeconds_) / after;
    }
    return filesStarted_ > 0 ? searchSeconds() / filesStarted_ : 0.0;
}

void CSearchProgressDlg::FileDone(double seconds) {
    if (seconds == -1.0) {
        filesBar_->setValue(filesRange_);
        SetText(kRemainingTextId, MinutesSeconds("Total time: %d m %d s", searchSeconds()));
        return;
    }
    if (fileCount_ > 0)
        filesBar_->setValue(
            static_cast<int>(static_cast<double>(filesStarted_) / fileCount_ * 100.0));
    totalSeconds_ += seconds;
    if (filesStarted_ < 1) return;
    if (++filesDone_ == 1) {
        firstDoneClock_ = clockSeconds();
        firstDoneSeconds_ = totalSeconds_;
    }
    averageSeconds_ = SecondsPerFile();
    const int left = std::max(fileCount_ - std::max(filesStarted_, filesDone_), 0);
    double remaining = averageSeconds_ == 0.0 ? 2.0 * left : averageSeconds_ * left;
    // The search engine goes through the database once for all its files and says how far: the
    // rest of that pass bounds the estimate, as the files it holds back for the work after the
    // pass are then written in a moment. (Peptide mapping's percent is that of one file.)
    const double searched = clockSeconds();
    if (!peptideMapping_ && databasePosition_ > 0 && searched > 0.0) {
        const double share = std::min(databasePosition_, 100) / 100.0;
        remaining = std::min(remaining, searched * (1.0 - share) / share);
    }
    if (remaining < 100.0)
        SetText(kRemainingTextId, QCFormat("Time remaining: %.0lf s", remaining));
    else
        SetText(kRemainingTextId, MinutesSeconds("Time remaining: %d m %d s", remaining));
}

void CSearchProgressDlg::ShowExtractionOnly() {
    for (QWidget* w : {static_cast<QWidget*>(searchText_), static_cast<QWidget*>(databaseBar_),
                       static_cast<QWidget*>(totalText_), static_cast<QWidget*>(filesBar_),
                       static_cast<QWidget*>(remainingText_)})
        w->hide();
    adjustSize();
}

void CSearchProgressDlg::OnCancel() {
    if (cancelHandler_) {
        const std::function<void()> handler = cancelHandler_;
        QDialog::reject();
        handler();
        return;
    }
    if (owner_)
        PostMessage(owner_, peptideMapping_ ? kMsgMassmapReshowSheet : kMsgSorvexReshowSheet, 0, 0);
    QDialog::reject();
}

}  // namespace zar
