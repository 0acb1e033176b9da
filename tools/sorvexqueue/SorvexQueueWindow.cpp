/*
 * Shows the queue's jobs in a table, with the whole note of the chosen job in a read-only pane
 * below it. Each JobsChanged signal rebuilds every row from the queue's job list, including each
 * progress update of the running search. ShowRequested brings the window to the front. The table's
 * selection drives the pane through ShowDetails.
 */
#include "tools/sorvexqueue/SorvexQueueWindow.h"

#include "tools/sorvexqueue/SorvexQueue.h"

#include "platform/core/Paths.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>

#include <algorithm>

namespace zar {

namespace {

// The order must match the cells built in Refresh, six of each: a cell goes to the column of its
// index.
const char* const kColumns[] = {"Priority",          "State",    "Raw File", "Database",
                                "Results Directory", "Submitted"};

}  // namespace

CSorvexQueueWindow::CSorvexQueueWindow(CSorvexQueue& queue, QWidget* parent)
    : QMainWindow(parent),
      queue_(queue),
      table_(new QTableWidget(this)),
      details_(new QPlainTextEdit(this)),
      status_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("SORVEX Queue"));
    setObjectName(QStringLiteral("SorvexQueueWindow"));
    table_->setColumnCount(static_cast<int>(std::size(kColumns)));
    QStringList titles;
    for (const char* title : kColumns) titles << QString::fromLatin1(title);
    table_->setHorizontalHeaderLabels(titles);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    details_->setReadOnly(true);
    details_->setPlaceholderText(QStringLiteral("Why a job failed shows here when it is chosen."));
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(table_);
    split->addWidget(details_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    setCentralWidget(split);
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { ShowDetails(); });
    statusBar()->addWidget(status_, 1);
    resize(860, 320);
    // Rebuilding is also how progress reaches the table, since the queue emits JobsChanged on each
    // progress message.
    connect(&queue_, &CSorvexQueue::JobsChanged, this, &CSorvexQueueWindow::Refresh);
    connect(&queue_, &CSorvexQueue::ShowRequested, this, [this] {
        show();
        raise();
        activateWindow();
    });
    Refresh();
}

void CSorvexQueueWindow::Refresh() {
    // The running job first, then the waiting ones in the order they will run, then the rest.
    std::vector<const SorvexQueueJob*> jobs;
    for (const SorvexQueueJob& job : queue_.Jobs()) jobs.push_back(&job);
    // Ranks: 0 for running, 1 for waiting, and 2 for done, failed and stopped jobs alike.
    auto rank = [](const SorvexQueueJob& job) {
        switch (job.state) {
            case SorvexQueueJob::State::Running:
                return 0;
            case SorvexQueueJob::State::Waiting:
                return 1;
            default:
                return 2;
        }
    };
    // Among waiting jobs, RunsBefore decides, so the table lists them in the order RunNext picks
    // them. Any other pair of equal rank compares equal, so the stable sort keeps them in the
    // queue's own order.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [&](const SorvexQueueJob* a, const SorvexQueueJob* b) {
                         if (rank(*a) != rank(*b)) return rank(*a) < rank(*b);
                         return rank(*a) == 1 && RunsBefore(*a, *b);
                     });
    table_->setRowCount(static_cast<int>(jobs.size()));
    for (int row = 0; row < static_cast<int>(jobs.size()); ++row) {
        const SorvexQueueJob& job = *jobs[static_cast<size_t>(row)];
        QString state = SorvexQueueJob::StateText(job.state);
        // Both numbers stay 0 until the search's first progress message arrives. A message for
        // file 3 at 42 percent adds " (file 3, 42 %)" to the state text.
        if (job.state == SorvexQueueJob::State::Running && queue_.RunningFile() > 0)
            state += QStringLiteral(" (file %1, %2 %)")
                         .arg(queue_.RunningFile())
                         .arg(queue_.RunningPercent());
        // The first line in the table, the whole of it on the row and below the table.
        if (!job.note.isEmpty())
            state += QStringLiteral(": ") + job.note.section(QLatin1Char('\n'), 0, 0);
        // A job with no priority given shows as Normal.
        const QString cells[] = {job.priority.isEmpty() ? QStringLiteral("Normal") : job.priority,
                                 state,
                                 FileNameOf(job.rawFile),
                                 FileNameOf(job.databasePath),
                                 job.resultsDirectory,
                                 job.submitted.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
        for (int column = 0; column < static_cast<int>(std::size(cells)); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Every cell of the row carries the note, so whichever cell ShowDetails gets first
            // from the selection gives the same text.
            item->setData(Qt::UserRole, job.note);
            if (!job.note.isEmpty()) item->setToolTip(job.note);
            table_->setItem(row, column, item);
        }
    }
    table_->resizeColumnsToContents();
    const auto waiting = std::count_if(jobs.begin(), jobs.end(), [](const SorvexQueueJob* j) {
        return j->state == SorvexQueueJob::State::Waiting;
    });
    // The rows were replaced, so the pane is filled again from whatever is selected now.
    ShowDetails();
    status_->setText(queue_.RunningJob() ? QStringLiteral("Searching; %1 waiting").arg(waiting)
                                         : QStringLiteral("Idle; %1 waiting").arg(waiting));
}

void CSorvexQueueWindow::ShowDetails() {
    // With nothing selected the pane is emptied and shows its placeholder.
    const QList<QTableWidgetItem*> chosen = table_->selectedItems();
    details_->setPlainText(chosen.isEmpty() ? QString()
                                            : chosen.front()->data(Qt::UserRole).toString());
}

}  // namespace zar
