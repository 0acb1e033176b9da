/*
 * Runs one FASTA selection on a worker it owns and shows what the worker posts. The status text,
 * list lines and done message arrive as events that MessageMap handles in event(). The done
 * message stores the result, waits for the thread and turns Cancel into Close. Cancel and the
 * destructor both stop the worker and wait for it before the window goes.
 */
#include "databases/views/SelectStatusDialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zar {

CSelectStatusDialog::CSelectStatusDialog(const SelectRequest& request, QWidget* parent)
    : QDialog(parent),
      request_(request),
      progress_(new QLabel(QStringLiteral("Progress"), this)),
      list_(new QListWidget(this)),
      button_(new QPushButton(QStringLiteral("&Cancel"), this)),
      worker_(this) {
    setWindowTitle(QStringLiteral("Select Status"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(progress_);
    list_->setMinimumSize(460, 220);
    layout->addWidget(list_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button_);
    row->addStretch();
    layout->addLayout(row);
    connect(button_, &QPushButton::clicked, this, &CSelectStatusDialog::reject);

    messages_.on(dbmsg::StatusTextMessage(), [this](const Message& m) {
        // A message without text is ignored.
        if (const QString* text = m.payloadAs<QString>()) progress_->setText(*text);
        return 0;
    });
    messages_.on(dbmsg::ListLineMessage(), [this](const Message& m) {
        if (const QString* text = m.payloadAs<QString>()) {
            list_->addItem(*text);
            list_->scrollToBottom();
        }
        return 0;
    });
    messages_.on(dbmsg::WorkDoneMessage(), [this](const Message& m) {
        // If the message has no result, result_ keeps its earlier value, which starts as Failed.
        if (const SelectResult* result = m.payloadAs<SelectResult>()) result_ = *result;
        // The worker may still be ending after it posts; waiting lets IsRunning report the run as
        // over.
        worker_.wait();
        running_ = false;
        button_->setText(QStringLiteral("&Close"));
        return 0;
    });
}

CSelectStatusDialog::~CSelectStatusDialog() {
    worker_.cancel();
    worker_.wait();
}

void CSelectStatusDialog::Start() {
    if (started_) return;
    started_ = true;
    button_->setText(QStringLiteral("&Cancel"));
    list_->clear();
    // running_ is whatever startSelection returns, so a start that fails leaves the dialog not
    // running.
    running_ = worker_.startSelection(request_);
}

int CSelectStatusDialog::DoModal() {
    Start();
    return exec();
}

void CSelectStatusDialog::WaitForSelection() {
    worker_.wait();
    // Delivers the messages the worker has already posted, including the done message, before
    // returning.
    QCoreApplication::sendPostedEvents(this);
}

void CSelectStatusDialog::reject() {
    // The worker reads the request and posts to this window: it ends before the window does.
    if (IsRunning()) {
        worker_.cancel();
        WaitForSelection();
    }
    QDialog::reject();
}

bool CSelectStatusDialog::event(QEvent* e) {
    if (messages_.handleEvent(e)) return true;
    return QDialog::event(e);
}

}  // namespace zar
