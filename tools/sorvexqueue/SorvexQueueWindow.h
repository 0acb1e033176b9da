#pragma once
// The SORVEX Queue's window: the jobs in the order they run, with their state and, for the job
// that runs, how far its search is. A job that failed says why below the table: the search
// program's last lines and its exit status, as a direct run tells them.

#include <QMainWindow>

class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace zar {

class CSorvexQueue;

class CSorvexQueueWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit CSorvexQueueWindow(CSorvexQueue& queue, QWidget* parent = nullptr);

    QTableWidget* Table() const { return table_; }
    // What the selected job's program said as it failed.
    QPlainTextEdit* Details() const { return details_; }
    void Refresh();

  private:
    CSorvexQueue& queue_;
    void ShowDetails();

    QTableWidget* table_;
    QPlainTextEdit* details_;
    QLabel* status_;
};

}  // namespace zar
